#include "frameweaver/output/SceneFrameRenderer.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "common/FixedText.h"
#include "common/PathUtil.h"
#include "frameweaver/output/CaptionDrawing.h"
#include "frameweaver/output/FrameCanvas.h"
#include "frameweaver/output/FrameFiles.h"
#include "frameweaver/output/FrameTransitions.h"
#include "frameweaver/project/ProjectTables.h"
#include "frameweaver/swf/PicturePreparation.h"
#include "frameweaver/swf/SwfMovie.h"
#include "platform/ui/Ui.h"

namespace {

// The no-effect step: the picture itself, fitted in memory. Its layer holds the picture
// alone, as after a transition (the frame's background shows around it), so the next
// transition fades, splits or pushes the old picture and not the background with it.
void PlacePicture(FrameCanvas& canvas, const SceneData& scene) {
  RasterImage picture;
  LoadPicture(picture, FixedText(scene.image_file));
  FitToStage(picture, scene.fit_mode, canvas.Width(), canvas.Height(), canvas.Background());
  PicturePosition at = AnchorPicture(scene.base_point, canvas.Width(), canvas.Height(), picture.width,
                                     picture.height, scene.image_x, scene.image_y);
  canvas.NewLayer(PICTURE_LAYER).DrawOver(picture, at.x, at.y);
}

// The picture a transition draws: the prepared stage JPEG, decoded again.
TransitionPicture PrepareTransitionPicture(const FrameCanvas& canvas, const SceneData& scene,
                                           const std::string& tempFolder) {
  TransitionPicture picture;
  auto prepared = PrepareJpeg(FixedText(scene.image_file), scene.fit_mode, canvas.Width(), canvas.Height(),
                              canvas.Background(), tempFolder);
  if (prepared) {
    LoadPicture(picture.image, prepared->path);
    if (auto native = NativePath(prepared->path)) {
      std::error_code ignored;
      std::filesystem::remove(*native, ignored);
    }
  }
  if (picture.image.IsEmpty()) picture.image = canvas.BackgroundImage();
  picture.w = picture.image.width;
  picture.h = picture.image.height;
  PicturePosition at = AnchorPicture(scene.base_point, canvas.Width(), canvas.Height(), picture.w, picture.h,
                                     scene.image_x, scene.image_y);
  picture.x = at.x;
  picture.y = at.y;
  return picture;
}

// The credit at the caption's full size: the movie's place is worked out for its scaled text,
// so it moves left and up as far as the drawn address needs to stay on the stage.
CreditPlace FrameCreditPlace(int32_t stageWidth, int32_t stageHeight, const std::string& credit) {
  CreditPlace place = ClosingCreditPlace(stageWidth, stageHeight, credit);
  if (auto ink = MeasureCaption(credit)) {
    place.x = std::max(std::min(place.x, stageWidth - ink->right), -ink->left);
    place.y = std::max(std::min(place.y, stageHeight - ink->bottom), -ink->top);
  }
  return place;
}

}  // namespace

std::string FramePrefixOf(const std::string& basePath) { return StripExtension(basePath) + "_"; }

int RenderSceneFrames(const ProjectData& project, const FrameRenderRequest& request) {
  FrameCanvas canvas(project.stage_width, project.stage_height, project.bg_color);
  std::string prefix = FramePrefixOf(request.basePath);
  int frame = 0;
  WriteFrameFn writeFrame = [&] { canvas.WriteFrame(FrameFilePath(prefix, frame++), request.transpose); };
  bool captionShown = false;

  for (int i = 0; i < project.scene_count; ++i) {
    if (request.cancel != nullptr && request.cancel->load()) break;
    const SceneData& scene = project.Scene(i);
    platform::CurrentUi().SetTitle("画像変換中 シーン" + std::to_string(i));
    if (captionShown) {
      canvas.EmptyLayer(CAPTION_LAYER);
      captionShown = false;
    }

    if (scene.image_file[0] != '\0') {
      int transitionFrames = std::max(1, scene.effect_ms / MS_PER_FRAME);
      if (scene.effect == EFFECT_NONE || !IsValidEffect(scene.effect)) {
        PlacePicture(canvas, scene);
      } else {
        TransitionPicture picture = PrepareTransitionPicture(canvas, scene, request.tempFolder);
        RenderTransition(canvas, scene.effect, transitionFrames, picture, writeFrame);
      }
    }

    if (scene.text[0] != '\0') {
      DrawCaption(canvas.Layer(CAPTION_LAYER), canvas.Width(), canvas.Height(), FixedText(scene.text),
                  scene.text_x, scene.text_y, scene.text_color);
      captionShown = true;
    }
    if (i == project.scene_count - 1 && project.scene_count >= CREDIT_MIN_SCENES) {
      // The maker's address replaces the last caption, at the size of a caption.
      const std::string& credit = request.creditAddress;
      CreditPlace place = FrameCreditPlace(project.stage_width, project.stage_height, credit);
      DrawCaption(canvas.Layer(CAPTION_LAYER), canvas.Width(), canvas.Height(), credit, place.x, place.y,
                  CREDIT_COLOUR);
      captionShown = true;
    }

    for (int f = 0; f < scene.duration_ms / MS_PER_FRAME; ++f) writeFrame();
  }
  return frame;
}
