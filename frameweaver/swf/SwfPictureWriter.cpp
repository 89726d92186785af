#include "frameweaver/swf/SwfPictureWriter.h"

#include <filesystem>
#include <system_error>

#include "common/FixedText.h"
#include "common/PathUtil.h"
#include "frameweaver/picture/PicturePreparation.h"
#include "frameweaver/swf/SwfRecords.h"

namespace {

void DeletePreparedFile(const std::string& path) {
  if (auto native = NativePath(path)) {
    std::error_code ignored;
    std::filesystem::remove(*native, ignored);
  }
}

}  // namespace

SwfPictureWriter::SwfPictureWriter(CSwfBuilder& builder, int32_t& counter, int32_t stageWidth, int32_t stageHeight,
                                   uint32_t background, std::string tempFolder, PreparedPictureCache* cache)
    : builder_(builder),
      counter_(counter),
      stage_width_(stageWidth),
      stage_height_(stageHeight),
      background_(background),
      temp_folder_(std::move(tempFolder)),
      cache_(cache) {}

std::optional<MoviePicture> SwfPictureWriter::Prepare(const SceneData& scene) const {
  auto prepared = PrepareJpeg(FixedText(scene.image_file), scene.fit_mode, stage_width_, stage_height_,
                              background_, temp_folder_, cache_);
  if (!prepared) return std::nullopt;
  PicturePosition at = AnchorPicture(scene.base_point, stage_width_, stage_height_, prepared->width,
                                     prepared->height, scene.image_x, scene.image_y);
  return MoviePicture{prepared->path, prepared->width, prepared->height, at.x * TWIPS_PER_PIXEL,
                      at.y * TWIPS_PER_PIXEL};
}

int32_t SwfPictureWriter::DefineBitmap(const MoviePicture& picture) {
  int32_t bitmapId = NextId();
  builder_.DefineBitsJpeg(bitmapId, picture.jpeg);
  DeletePreparedFile(picture.jpeg);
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
