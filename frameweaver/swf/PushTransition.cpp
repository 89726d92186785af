#include "frameweaver/swf/SlideSteps.h"
#include "frameweaver/swf/SwfTransitions.h"

TransitionResult WritePushTransition(SwfPictureWriter& pictures, const MoviePicture& picture, int direction,
                                     const TransitionState& state) {
  const int32_t frames = state.frames;
  int32_t bitmap = pictures.DefineBitmap(picture);
  int32_t shape = pictures.NextId();
  pictures.DefineFullShape(shape, bitmap, picture);

  SlideSteps slide(pictures.StageWidthTwips(), pictures.StageHeightTwips(), {picture.x, picture.y}, direction,
                   frames);
  for (int32_t j = 0; j < frames; ++j) {
    bool last = j == frames - 1;
    int32_t depth = last ? state.depth : state.depth + j;
    SlidePosition at = slide.After(j + 1);
    pictures.Place(shape, at.x, at.y, depth);
    // Both pictures share the frame's depth; the last frame shows the new one alone.
    if (state.previous.shape_id > 0 && !last) {
      SlidePosition old = slide.Beside(at, {state.previous.x, state.previous.y}, pictures.StageWidthTwips(),
                                       pictures.StageHeightTwips());
      pictures.Place(state.previous.shape_id, old.x, old.y, depth);
    }
    pictures.Builder().ShowFrames(1);
    if (!last) {
      pictures.Builder().RemoveObject(depth);
      pictures.Builder().RemoveObject(depth);
    }
  }
  return {{shape, picture.x, picture.y}, bitmap, 0};
}
