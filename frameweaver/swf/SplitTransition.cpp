/*
 * Places the new picture and moves the old one off in four quarters. The whole old picture is
 * removed first, with no frame shown before its quarters stand in its place. Each step defines,
 * places, shows and removes four shapes, and only then moves the offsets on. Without a previous
 * bitmap the new picture is just placed and no frame is written.
 */
#include "frameweaver/swf/SwfTransitions.h"
#include "frameweaver/swf/TransitionDepths.h"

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
    // Variant 9 parts both ways, 10 sideways only, 11 up and down only.
    int32_t hx = variant == 9 || variant == 10 ? w / 2 : 0;
    int32_t hy = variant == 9 || variant == 11 ? h / 2 : 0;
    // Dividing first keeps steps to whole pixels: width 240 in 12 frames gives 120 / 12 * 20 = 200
    // twips, but in 150 frames 0, so nothing moves. frames must be at least 1.
    int32_t stepX = hx / frames * TWIPS_PER_PIXEL;
    int32_t stepY = hy / frames * TWIPS_PER_PIXEL;
    int32_t left = 0, right = 0, up = 0, down = 0;
    // The quarters are cut where the new picture stands; each shows the old picture as the
    // stage showed it there, at the old picture's place.
    const PlacedPicture& old = state.previous;
    const PixelRect onStage = pictures.OnStagePart(old);
    int32_t px = picture.x / TWIPS_PER_PIXEL;
    int32_t py = picture.y / TWIPS_PER_PIXEL;
    TransitionDepths depths(state.depth);
    for (int32_t n = 1; n <= frames; ++n) {
      struct Quarter {
        PixelRect cut;
        int32_t dx, dy;
      };
      const Quarter quarters[] = {
          {{px, py, px + w / 2, py + h / 2}, left, up},
          {{px + w / 2, py, px + w, py + h / 2}, right, up},
          {{px, py + h / 2, px + w / 2, py + h}, left, down},
          {{px + w / 2, py + h / 2, px + w, py + h}, right, down},
      };
      int32_t placed[std::size(quarters)];
      for (size_t q = 0; q < std::size(quarters); ++q) {
        int32_t piece = pictures.NextId();
        PixelRect shown = OverlapOf(onStage, quarters[q].cut, -old.x / TWIPS_PER_PIXEL, -old.y / TWIPS_PER_PIXEL);
        builder.WriteDefineShapeForJPEG(piece, state.previousBitmap, shown, FILL_CLIPPED_BITMAP);
        // Numbers run on across frames: 1 to 4, then 5 to 8. The depth is kept because the removal
        // needs the same one.
        placed[q] = depths.At(int32_t(std::size(quarters)) * (n - 1) + int32_t(q) + 1);
        pictures.Place(piece, old.x + quarters[q].dx, old.y + quarters[q].dy, placed[q]);
      }
      builder.ShowFrames(1);
      for (int32_t depth : placed) builder.RemoveObject(depth);
      // Moved after the frame is shown, so the first frame has the quarters still together.
      left -= stepX;
      right += stepX;
      up -= stepY;
      down += stepY;
    }
  }
  return {SwfPictureWriter::Placed(shape, picture), bitmap, state.stageDepth};
}
