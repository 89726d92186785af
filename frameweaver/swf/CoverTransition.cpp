/*
 * Slides the new picture over whatever is on the stage, one placement per frame. The shape is
 * defined once and then placed, shown and removed at each step.
 */
#include "frameweaver/swf/SlideSteps.h"
#include "frameweaver/swf/SwfTransitions.h"
#include "frameweaver/swf/TransitionDepths.h"

TransitionResult WriteCoverTransition(SwfPictureWriter& pictures, const MoviePicture& picture, int direction,
                                      const TransitionState& state) {
  const int32_t frames = state.frames;
  int32_t bitmap = pictures.DefineBitmap(picture);
  int32_t shape = pictures.NextId();
  pictures.DefineFullShape(shape, bitmap, picture);

  SlideSteps slide(pictures.StageWidthTwips(), pictures.StageHeightTwips(), {picture.x, picture.y}, direction,
                   frames);
  TransitionDepths depths(state.depth);
  for (int32_t j = 1; j <= frames; ++j) {
    bool last = j == frames;
    // The last copy goes to the picture's lasting depth and is not removed. With 30 frames that is
    // After(30), exactly the picture's own position.
    int32_t depth = last ? state.depth : depths.At(j - 1);
    SlidePosition at = slide.After(j);
    pictures.Place(shape, at.x, at.y, depth);
    pictures.Builder().ShowFrames(1);
    if (!last) pictures.Builder().RemoveObject(depth);
  }
  return {SwfPictureWriter::Placed(shape, picture), bitmap, state.stageDepth};
}
