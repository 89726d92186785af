#pragma once
// The depths a transition writes on. A depth holds one character, so every character of a
// transition frame stands on a depth of its own, and all of them stay below the caption's
// depth: the new picture at its depth u, the frames' characters on the depths above it, taken
// in turn and used again from u + 1 once the depths up to the caption run out (each is
// removed after its frame).

#include <cstdint>

#include "frameweaver/swf/SwfBuilder.h"

constexpr int32_t TOP_TRANSITION_DEPTH = TEXT_DEPTH - 1;
// Split places four quarters in one frame.
constexpr int32_t MOST_CHARACTERS_PER_FRAME = 4;
// The highest depth of a new picture; a movie whose chain of transitions climbs higher moves
// the picture on the stage down to LOWEST_PICTURE_DEPTH first.
constexpr int32_t HIGHEST_PICTURE_DEPTH = TOP_TRANSITION_DEPTH - MOST_CHARACTERS_PER_FRAME;
constexpr int32_t LOWEST_PICTURE_DEPTH = 1;

class TransitionDepths {
 public:
  // pictureDepth: u, 1 .. HIGHEST_PICTURE_DEPTH.
  explicit TransitionDepths(int32_t pictureDepth) : picture_(pictureDepth) {}

  // The depth of the n-th character of the transition's frames: 0 is u itself, 1, 2, ... the
  // depths above it in turn.
  int32_t At(int32_t n) const {
    if (n <= 0) return picture_;
    return picture_ + 1 + (n - 1) % (TOP_TRANSITION_DEPTH - picture_);
  }

 private:
  int32_t picture_;
};
