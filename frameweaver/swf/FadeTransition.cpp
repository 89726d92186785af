/*
 * Fades the old picture out over the new one. The new picture is placed once at full strength, and
 * copies of the old one above it grow more transparent until it stands alone.
 */
#include "frameweaver/swf/SwfTransitions.h"
#include "frameweaver/swf/TransitionDepths.h"

TransitionResult WriteFadeTransition(SwfPictureWriter& pictures, const MoviePicture& picture,
                                     const TransitionState& state) {
  CSwfBuilder& builder = pictures.Builder();
  if (state.stageDepth != 0) builder.RemoveObject(state.stageDepth);
  int32_t bitmap = pictures.DefineBitmap(picture);
  int32_t shape = pictures.NextId();
  pictures.DefineFullShape(shape, bitmap, picture);
  pictures.Place(shape, picture.x, picture.y, state.depth);

  if (state.previousBitmap != 0) {
    // The division rounds down: 10 frames give a step of 25, so alpha runs from -25 to -250.
    // Without an old bitmap this block is skipped and no frame is shown here.
    const int32_t step = 255 / state.frames;
    const PixelRect old = pictures.OnStagePart(state.previous);
    TransitionDepths depths(state.depth);
    int32_t alpha = 0;
    for (int32_t n = 1; n <= state.frames; ++n) {
      alpha -= step;
      // A fresh copy of the old picture each frame, at its own size and place: a clipped
      // fill never repeats the picture's edges.
      int32_t copy = pictures.NextId();
      builder.WriteDefineShapeForJPEG(copy, state.previousBitmap, old, FILL_CLIPPED_BITMAP);
      pictures.Place(copy, state.previous.x, state.previous.y, depths.At(n), alpha);
      builder.ShowFrames(1);
      builder.RemoveObject(depths.At(n));
    }
  }
  return {SwfPictureWriter::Placed(shape, picture), bitmap, state.stageDepth};
}
