#pragma once
// What the movie's picture steps share: preparing a scene's picture, defining its bitmap and
// shapes, and placing characters, with ids from the movie's counter.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "frameweaver/project/ProjectData.h"
#include "frameweaver/picture/PreparedPictureCache.h"
#include "frameweaver/picture/StagePicturePrefetch.h"
#include "frameweaver/swf/SwfBuilder.h"
#include "frameweaver/swf/SwfRecords.h"

// The picture a scene left on the stage: its shape, position (twips) and size (pixels). All
// zero before the first picture.
struct PlacedPicture {
  int32_t shape_id = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// A scene's picture, prepared: the stage-ready JPEG, its size in pixels and its position in
// twips by the scene's base point.
struct MoviePicture {
  std::shared_ptr<const StagePicture> jpeg;
  int32_t width = 0;
  int32_t height = 0;
  int32_t x = 0;
  int32_t y = 0;
};

// Whether the scene's picture step places a picture: it names one and its effect code is known.
bool PlacesPicture(const SceneData& scene);

class SwfPictureWriter {
 public:
  // Starts preparing the pictures of the project's scenes (the first sceneCount), those that
  // PlacesPicture, with the cache when one is given.
  SwfPictureWriter(CSwfBuilder& builder, int32_t& counter, const ProjectData& project, int sceneCount,
                   PreparedPictureCache* cache = nullptr);

  // The picture of the next scene that places one, scenes taken in order. Nothing when not
  // even a stage of the background could be made.
  std::optional<MoviePicture> Prepare(const SceneData& scene);

  // The next id: a DefineBitsJPEG2 of the prepared JPEG.
  int32_t DefineBitmap(const MoviePicture& picture);
  // DefineShape2 of the whole picture over the bitmap.
  void DefineFullShape(int32_t shapeId, int32_t bitmapId, const MoviePicture& picture);
  // PlaceObject2 with a translate-only matrix, not a move; alpha 255 is opaque.
  void Place(int32_t shapeId, int32_t x, int32_t y, int32_t depth, int32_t alpha = 255);
  int32_t NextId() { return counter_++; }
  // The new picture as it stands once placed with this shape.
  static PlacedPicture Placed(int32_t shapeId, const MoviePicture& picture) {
    return {shapeId, picture.x, picture.y, picture.width, picture.height};
  }
  // The part of a placed picture (of the given size) that lies on the stage, in the
  // picture's own pixels; of zero size when none does. Inside a shape whose bitmap fill is
  // not moved, this is the old picture as the stage showed it.
  PixelRect OnStagePart(const PlacedPicture& placed) const;

  CSwfBuilder& Builder() { return builder_; }
  int32_t StageWidthTwips() const { return stage_width_ * TWIPS_PER_PIXEL; }
  int32_t StageHeightTwips() const { return stage_height_ * TWIPS_PER_PIXEL; }

 private:
  CSwfBuilder& builder_;
  int32_t& counter_;
  int32_t stage_width_;
  int32_t stage_height_;
  StagePicturePrefetch prepared_;
  size_t next_prepared_ = 0;
};

// The picture step of a scene without a transition: bitmap b, full shape b + 1, placed at the
// depth. The picture it leaves on the stage.
PlacedPicture WriteStillPicture(SwfPictureWriter& pictures, const MoviePicture& picture, int32_t depth,
                                int32_t& bitmapId);
