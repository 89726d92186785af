#include "frameweaver/swf/SwfTransitions.h"

namespace {

// The part of the picture revealed after step i, in picture pixels.
PixelRect Revealed(int corner, int32_t i, int32_t w, int32_t h, int32_t gx, int32_t gy) {
  int32_t cx = i * gx;
  int32_t cy = i * gy;
  switch (corner) {
    case 0: return {0, 0, cx, cy};
    case 1: return {w - cx, 0, w, cy};
    case 2: return {0, h - cy, cx, h};
    case 3: return {w - cx, h - cy, w, h};
    default: return {w / 2 - i * (gx / 2), h / 2 - i * (gy / 2), w / 2 + i * (gx / 2), h / 2 + i * (gy / 2)};
  }
}

}  // namespace

TransitionResult WriteSpreadTransition(SwfPictureWriter& pictures, const MoviePicture& picture, int corner,
                                       const TransitionState& state) {
  CSwfBuilder& builder = pictures.Builder();
  const int32_t w = picture.width;
  const int32_t h = picture.height;
  int32_t bitmap = pictures.DefineBitmap(picture);
  // The rectangle never covers the whole picture during the transition; the full shape
  // comes with the first still frame.
  const int32_t gx = w / (state.frames + 1);
  const int32_t gy = h / (state.frames + 1);
  for (int32_t i = 1; i <= state.frames; ++i) {
    int32_t part = pictures.NextId();
    builder.DefineBitmapShape2(part, bitmap, 0, 0, h * TWIPS_PER_PIXEL, w * TWIPS_PER_PIXEL,
                               Revealed(corner, i, w, h, gx, gy));
    pictures.Place(part, picture.x, picture.y, state.depth);
    builder.ShowFrames(1);
    builder.RemoveObject(state.depth);
  }
  int32_t full = pictures.NextId();
  pictures.DefineFullShape(full, bitmap, picture);
  pictures.Place(full, picture.x, picture.y, state.depth);
  return {SwfPictureWriter::Placed(full, picture), bitmap, state.stageDepth};
}
