#include "frameweaver/swf/SwfTransitions.h"

TransitionResult WriteSplitTransition(SwfPictureWriter& pictures, const MoviePicture& picture, int variant,
                                      const TransitionState& state) {
  CSwfBuilder& builder = pictures.Builder();
  if (state.stageDepth != 0) builder.RemoveObject(state.stageDepth);
  int32_t bitmap = pictures.DefineBitmap(picture);
  int32_t shape = pictures.NextId();
  pictures.DefineFullShape(shape, bitmap, picture);
  pictures.Place(shape, picture.x, picture.y, state.depth);

  if (state.previousBitmap != 0) {
    const int32_t frames = state.frames;
    const int32_t w = picture.width;
    const int32_t h = picture.height;
    int32_t hx = variant == 9 || variant == 10 ? w / 2 : 0;
    int32_t hy = variant == 9 || variant == 11 ? h / 2 : 0;
    int32_t stepX = hx / frames * TWIPS_PER_PIXEL;
    int32_t stepY = hy / frames * TWIPS_PER_PIXEL;
    int32_t left = 0, right = 0, up = 0, down = 0;
    // The quarters are cut where the new picture stands; the old bitmap's fill is not moved,
    // so each shows the old picture's pixels at its place.
    int32_t px = picture.x / TWIPS_PER_PIXEL;
    int32_t py = picture.y / TWIPS_PER_PIXEL;
    for (int32_t n = 1; n <= frames; ++n) {
      int32_t depth = state.depth + n;
      struct Quarter {
        PixelRect rect;
        int32_t dx, dy;
      };
      const Quarter quarters[] = {
          {{px, py, px + w / 2, py + h / 2}, left, up},
          {{px + w / 2, py, px + w, py + h / 2}, right, up},
          {{px, py + h / 2, px + w / 2, py + h}, left, down},
          {{px + w / 2, py + h / 2, px + w, py + h}, right, down},
      };
      for (const Quarter& quarter : quarters) {
        int32_t piece = pictures.NextId();
        builder.WriteDefineShapeForJPEG(piece, state.previousBitmap, quarter.rect, FILL_REPEATING_BITMAP);
        pictures.Place(piece, quarter.dx, quarter.dy, depth);
      }
      builder.ShowFrames(1);
      for (int i = 0; i < 4; ++i) builder.RemoveObject(depth);
      left -= stepX;
      right += stepX;
      up -= stepY;
      down += stepY;
    }
  }
  return {{shape, picture.x, picture.y}, bitmap, state.stageDepth};
}
