/*
 * Prepares scene pictures and writes the tags that put them on the stage. The constructor hands
 * the prefetch one request per scene that places a picture, and Prepare collects the results by a
 * running index, so both must agree on which scenes count. Callers then define the bitmap, define
 * a shape filled with it and place that shape, taking ids from a counter held by reference.
 */
#include "frameweaver/swf/SwfPictureWriter.h"

#include <vector>

#include "common/FixedText.h"
#include "frameweaver/picture/PicturePreparation.h"
#include "frameweaver/swf/SwfRecords.h"

namespace {

std::vector<StagePictureRequest> PictureRequests(const ProjectData& project, int sceneCount) {
  std::vector<StagePictureRequest> requests;
  for (int i = 0; i < sceneCount; ++i) {
    const SceneData& scene = project.Scene(i);
    // Skipped scenes leave no gap: when scenes 0 and 2 place a picture and scene 1 does not, scene
    // 2 is request 1, so Prepare must not be called for scene 1.
    if (!PlacesPicture(scene)) continue;
    requests.push_back({FixedText(scene.image_file),
                        PictureFit{scene.fit_mode, project.stage_width, project.stage_height, project.bg_color}});
  }
  return requests;
}

}  // namespace

bool PlacesPicture(const SceneData& scene) {
  return scene.image_file[0] != '\0' && scene.effect >= 0 && scene.effect <= 17;
}

SwfPictureWriter::SwfPictureWriter(CSwfBuilder& builder, int32_t& counter, const ProjectData& project,
                                   int sceneCount, PreparedPictureCache* cache)
    : builder_(builder),
      counter_(counter),
      stage_width_(project.stage_width),
      stage_height_(project.stage_height),
      prepared_(PictureRequests(project, sceneCount), cache) {}

std::optional<MoviePicture> SwfPictureWriter::Prepare(const SceneData& scene) {
  // The index moves on even when no picture comes back, so a failure does not shift later scenes
  // onto the wrong request.
  std::shared_ptr<const StagePicture> jpeg = prepared_.Take(next_prepared_++);
  if (!jpeg) return std::nullopt;
  PicturePosition at = AnchorPicture(scene.base_point, stage_width_, stage_height_, jpeg->width, jpeg->height,
                                     scene.image_x, scene.image_y);
  // The size is copied out first because the initialisers in the braces run left to right and the
  // first one empties jpeg.
  int32_t width = jpeg->width;
  int32_t height = jpeg->height;
  return MoviePicture{std::move(jpeg), width, height, at.x * TWIPS_PER_PIXEL, at.y * TWIPS_PER_PIXEL};
}

int32_t SwfPictureWriter::DefineBitmap(const MoviePicture& picture) {
  int32_t bitmapId = NextId();
  builder_.DefineBitsJpeg(bitmapId, std::span<const uint8_t>(picture.jpeg->jpeg));
  return bitmapId;
}

void SwfPictureWriter::DefineFullShape(int32_t shapeId, int32_t bitmapId, const MoviePicture& picture) {
  builder_.DefineBitmapShape2(shapeId, bitmapId, 0, 0, picture.height * TWIPS_PER_PIXEL,
                              picture.width * TWIPS_PER_PIXEL, {0, 0, picture.width, picture.height});
}

void SwfPictureWriter::Place(int32_t shapeId, int32_t x, int32_t y, int32_t depth, int32_t alpha) {
  builder_.PlaceObject(shapeId, x, y, true, false, depth, false, 0, 0, alpha);
}

PixelRect SwfPictureWriter::OnStagePart(const PlacedPicture& placed) const {
  // Negating the position expresses the stage in picture pixels: a picture at x = -200 twips has
  // the stage's left edge at its column 10.
  return OverlapOf({0, 0, placed.width, placed.height}, {0, 0, stage_width_, stage_height_},
                   -placed.x / TWIPS_PER_PIXEL, -placed.y / TWIPS_PER_PIXEL);
}

PlacedPicture WriteStillPicture(SwfPictureWriter& pictures, const MoviePicture& picture, int32_t depth,
                                int32_t& bitmapId) {
  bitmapId = pictures.DefineBitmap(picture);
  int32_t shapeId = pictures.NextId();
  pictures.DefineFullShape(shapeId, bitmapId, picture);
  pictures.Place(shapeId, picture.x, picture.y, depth);
  return SwfPictureWriter::Placed(shapeId, picture);
}
