#include "frameweaver/output/SceneRendering.h"

#include <algorithm>

#include "common/FixedText.h"
#include "common/PathUtil.h"
#include "frameweaver/output/CaptionDrawing.h"
#include "frameweaver/output/SceneFrameRenderer.h"
#include "frameweaver/project/ProjectTables.h"
#include "frameweaver/picture/PhotoLoading.h"
#include "frameweaver/picture/PicturePreparation.h"
#include "frameweaver/swf/SwfMovie.h"

namespace {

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

// The no-effect step: the picture itself, fitted in memory. Its layer holds the picture
// alone, as after a transition (the frame's background shows around it), so the next
// transition fades, splits or pushes the old picture and not the background with it.
RasterImage PlacedPicture(const ProjectData& project, const SceneData& scene) {
  RasterImage picture;
  LoadFittedPicture(picture, FixedText(scene.image_file),
                    PictureFit{scene.fit_mode, project.stage_width, project.stage_height, project.bg_color});
  PicturePosition at = AnchorPicture(scene.base_point, project.stage_width, project.stage_height, picture.width,
                                     picture.height, scene.image_x, scene.image_y);
  RasterImage layer;
  layer.Create(project.stage_width, project.stage_height, TRANSPARENT_PIXEL);
  layer.DrawOver(picture, at.x, at.y);
  return layer;
}

// The picture a transition draws: the prepared stage JPEG, decoded again (as the movie shows
// it, with the JPEG's losses).
TransitionPicture PrepareTransitionPicture(const ProjectData& project, const SceneData& scene,
                                           PreparedPictureCache* pictures) {
  TransitionPicture picture;
  PictureFit fit{scene.fit_mode, project.stage_width, project.stage_height, project.bg_color};
  if (auto prepared = StagePictureOf(FixedText(scene.image_file), fit, pictures)) {
    if (auto decoded = LoadPhoto(prepared->jpeg)) {
      picture.image.width = decoded->width;
      picture.image.height = decoded->height;
      picture.image.pixels = std::move(decoded->pixels);
    }
  }
  if (picture.image.IsEmpty()) picture.image.Create(project.stage_width, project.stage_height, project.bg_color);
  picture.w = picture.image.width;
  picture.h = picture.image.height;
  PicturePosition at = AnchorPicture(scene.base_point, project.stage_width, project.stage_height, picture.w,
                                     picture.h, scene.image_x, scene.image_y);
  picture.x = at.x;
  picture.y = at.y;
  return picture;
}

bool HasTransition(const SceneData& scene) {
  return scene.image_file[0] != '\0' && scene.effect != EFFECT_NONE && IsValidEffect(scene.effect);
}

// E of a scene's transition.
int TransitionFramesOf(const SceneData& scene) { return std::max(1, scene.effect_ms / MS_PER_FRAME); }

int StillFramesOf(const SceneData& scene) { return std::max(0, scene.duration_ms / MS_PER_FRAME); }

}  // namespace

int ShowFrameCount(const ProjectData& project) {
  int frames = 0;
  bool picture = false;
  for (int i = 0; i < project.scene_count; ++i) {
    const SceneData& scene = project.Scene(i);
    if (HasTransition(scene)) frames += TransitionFrameCount(scene.effect, TransitionFramesOf(scene), picture);
    picture = picture || scene.image_file[0] != '\0';
    frames += StillFramesOf(scene);
  }
  return frames;
}

ScenePicture PrepareScenePicture(const ProjectData& project, int sceneIndex, PreparedPictureCache* pictures) {
  const SceneData& scene = project.Scene(sceneIndex);
  ScenePicture picture;
  if (scene.image_file[0] == '\0') return picture;
  if (!HasTransition(scene)) {
    picture.step = ScenePicture::Step::PLACED;
    picture.placed = PlacedPicture(project, scene);
  } else {
    picture.step = ScenePicture::Step::TRANSITION;
    picture.transition = PrepareTransitionPicture(project, scene, pictures);
  }
  return picture;
}

std::optional<RasterImage> PictureLayerAfter(const ProjectData& project, const ScenePicture& picture) {
  switch (picture.step) {
    case ScenePicture::Step::PLACED:
      return RasterImage::CopyOf(picture.placed);
    case ScenePicture::Step::TRANSITION:
      return PictureLayerAfterTransition(project.stage_width, project.stage_height, picture.transition);
    default:
      return std::nullopt;
  }
}

void RenderScene(FrameCanvas& canvas, const ProjectData& project, int sceneIndex, const ScenePicture& picture,
                 const std::string& creditAddress, const WriteFrameFn& writeFrame) {
  const SceneData& scene = project.Scene(sceneIndex);
  if (picture.step == ScenePicture::Step::PLACED) {
    canvas.Layer(PICTURE_LAYER) = RasterImage::CopyOf(picture.placed);
  } else if (picture.step == ScenePicture::Step::TRANSITION) {
    RenderTransition(canvas, scene.effect, TransitionFramesOf(scene), picture.transition, writeFrame);
  }

  if (scene.text[0] != '\0') {
    DrawCaption(canvas.Layer(CAPTION_LAYER), canvas.Width(), canvas.Height(), FixedText(scene.text),
                LimitedSceneOffset(scene.text_x), LimitedSceneOffset(scene.text_y), scene.text_color);
  }
  if (sceneIndex == project.scene_count - 1 && project.scene_count >= CREDIT_MIN_SCENES) {
    // The maker's address replaces the last caption, at the size of a caption.
    CreditPlace place = FrameCreditPlace(project.stage_width, project.stage_height, creditAddress);
    DrawCaption(canvas.Layer(CAPTION_LAYER), canvas.Width(), canvas.Height(), creditAddress, place.x, place.y,
                CREDIT_COLOUR);
  }

  for (int f = 0; f < StillFramesOf(scene); ++f) writeFrame();
  // The caption stays to the next scene's start, whose frames it is never part of.
  if (canvas.HasLayer(CAPTION_LAYER)) canvas.EmptyLayer(CAPTION_LAYER);
}
