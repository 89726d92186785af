#pragma once
// The display list at one frame: one object per depth, drawn from the lowest depth up, and
// the background colour. Changes follow the format's rules: a placement without Move on a
// depth that is taken is ignored, Move changes (or with a character, replaces) the object
// that is there.

#include <cstdint>
#include <map>

#include "frameweaver/swfplayer/SwfTimeline.h"

struct SwfDisplayObject {
  uint16_t characterId = 0;
  SwfAffine matrix;
  SwfColorTransform colorTransform;
  bool isClip = false;
};

struct SwfStage {
  std::map<uint16_t, SwfDisplayObject> objects;  // by depth
  uint32_t background = 0xFFFFFF;                // COLORREF; white until the movie sets one
};

void ApplyFrameOps(SwfStage& stage, const SwfFrameOps& frame);
