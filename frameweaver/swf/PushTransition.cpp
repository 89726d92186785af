#include "frameweaver/swf/SlideSteps.h"
#include "frameweaver/swf/SwfTransitions.h"
#include "frameweaver/swf/TransitionDepths.h"

namespace {

// The old picture's shape as the stage showed it: its own shape when it lay wholly on the
// stage, otherwise a new shape of the part that did, so no hidden edge slides into view.
int32_t OldPictureShape(SwfPictureWriter& pictures, const PlacedPicture& old, int32_t oldBitmap) {
  PixelRect part = pictures.OnStagePart(old);
  if (part.left == 0 && part.top == 0 && part.right == old.width && part.bottom == old.height) return old.shape_id;
  int32_t shape = pictures.NextId();
  pictures.Builder().WriteDefineShapeForJPEG(shape, oldBitmap, part, FILL_CLIPPED_BITMAP);
  return shape;
}

}  // namespace

TransitionResult WritePushTransition(SwfPictureWriter& pictures, const MoviePicture& picture, int direction,
                                     const TransitionState& state) {
  CSwfBuilder& builder = pictures.Builder();
  const int32_t frames = state.frames;
  int32_t bitmap = pictures.DefineBitmap(picture);
  int32_t shape = pictures.NextId();
  pictures.DefineFullShape(shape, bitmap, picture);
  const bool withOld = state.previous.shape_id > 0 && frames > 1;
  const int32_t oldShape = withOld ? OldPictureShape(pictures, state.previous, state.previousBitmap) : 0;

  SlideSteps slide(pictures.StageWidthTwips(), pictures.StageHeightTwips(), {picture.x, picture.y}, direction,
                   frames);
  TransitionDepths depths(state.depth);
  for (int32_t j = 0; j < frames; ++j) {
    bool last = j == frames - 1;
    int32_t depth = last ? state.depth : depths.At(j);
    SlidePosition at = slide.After(j + 1);
    pictures.Place(shape, at.x, at.y, depth);
    // The old picture on the depth above; the last frame shows the new one alone.
    int32_t oldDepth = 0;
    if (withOld && !last) {
      SlidePosition old = slide.Beside(at, {state.previous.x, state.previous.y}, pictures.StageWidthTwips(),
                                       pictures.StageHeightTwips());
      oldDepth = depths.At(j + 1);
      pictures.Place(oldShape, old.x, old.y, oldDepth);
    }
    builder.ShowFrames(1);
    if (!last) builder.RemoveObject(depth);
    if (oldDepth > 0) builder.RemoveObject(oldDepth);
  }
  return {SwfPictureWriter::Placed(shape, picture), bitmap, 0};
}
