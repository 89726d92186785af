#pragma once
// The transitions by which a scene's picture comes onto the stage, written as explicit
// frames of display-list tags. Each writes the new picture (bitmap b, its shapes) and E
// transition frames, and leaves the new picture placed at the depth it was given.

#include <cstdint>

#include "frameweaver/swf/SwfPictureWriter.h"

struct TransitionState {
  int32_t frames = 1;          // E: effect_ms / 83, at least 1
  int32_t depth = 0;           // u: the new picture's depth, already raised by one
  int32_t stageDepth = 0;      // v: depth of the picture now on the stage, 0 = none
  int32_t previousBitmap = 0;  // pb: bitmap of that picture, 0 = none
  PlacedPicture previous;      // that picture's shape and position
};

struct TransitionResult {
  PlacedPicture placed;        // the new picture
  int32_t bitmap = 0;          // its bitmap (the next scene's pb)
  int32_t pendingRemoval = 0;  // depth to remove just before the scene's still frames, 0 = none
};

// direction 1 from the left, 2 from the right, 3 from the top, 4 from the bottom: the new
// picture slides in over the old one, which stays.
TransitionResult WriteCoverTransition(SwfPictureWriter& pictures, const MoviePicture& picture, int direction,
                                      const TransitionState& state);

// Same directions: the new picture pushes the old one off the stage. The caller has removed
// the old picture's depth already (stageDepth 0).
TransitionResult WritePushTransition(SwfPictureWriter& pictures, const MoviePicture& picture, int direction,
                                     const TransitionState& state);

// variant 9: the old picture breaks into quarters that drift to the four corners; 10 only
// sideways; 11 only up and down. No frame without an old picture.
TransitionResult WriteSplitTransition(SwfPictureWriter& pictures, const MoviePicture& picture, int variant,
                                      const TransitionState& state);

// The old picture fades out over the new one. No frame without an old picture.
TransitionResult WriteFadeTransition(SwfPictureWriter& pictures, const MoviePicture& picture,
                                     const TransitionState& state);

// corner 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right, 4 centre: the new picture is
// revealed in a rectangle growing from there.
TransitionResult WriteSpreadTransition(SwfPictureWriter& pictures, const MoviePicture& picture, int corner,
                                       const TransitionState& state);
