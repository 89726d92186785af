#pragma once
// The steps of a picture sliding onto the stage from one side, shared by cover and push in
// the movie (twips) and in the video frames (pixels): E steps of a stage width (or height)
// / E, ending at the picture's own position.

#include <cstdint>

struct SlidePosition {
  int32_t x = 0;
  int32_t y = 0;
};

class SlideSteps {
 public:
  // direction 1 from the left, 2 from the right, 3 from the top, 4 from the bottom; the
  // stage size and the final position in one unit.
  SlideSteps(int32_t stageWidth, int32_t stageHeight, SlidePosition final, int direction, int32_t frames)
      : direction_(direction), final_(final) {
    int32_t dx = stageWidth / frames;
    int32_t dy = stageHeight / frames;
    step_ = direction == 1 ? SlidePosition{dx, 0}
            : direction == 2 ? SlidePosition{-dx, 0}
            : direction == 3 ? SlidePosition{0, dy}
                             : SlidePosition{0, -dy};
    start_ = {final.x - frames * step_.x, final.y - frames * step_.y};
  }

  // The position after k steps from the start.
  SlidePosition After(int32_t k) const { return {start_.x + k * step_.x, start_.y + k * step_.y}; }

  // Where the old picture, which stood at `old`, stands while the new one is at `at`: the
  // old stage moves with the new one, a stage further along the moving axis, so a picture
  // of another size or place than the new one does not jump.
  SlidePosition Beside(SlidePosition at, SlidePosition old, int32_t stageWidth, int32_t stageHeight) const {
    SlidePosition moved{old.x + at.x - final_.x, old.y + at.y - final_.y};
    switch (direction_) {
      case 1: return {moved.x + stageWidth, moved.y};
      case 2: return {moved.x - stageWidth, moved.y};
      case 3: return {moved.x, moved.y + stageHeight};
      default: return {moved.x, moved.y - stageHeight};
    }
  }

 private:
  int direction_;
  SlidePosition final_;
  SlidePosition step_;
  SlidePosition start_;
};
