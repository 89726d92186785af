#pragma once
// What a new frame changes on the picture of the frame drawn before it: the box around every
// object that came, went, moved or changed its colours, so that only that box is drawn anew.

#include <cstdint>

#include "frameweaver/swfplayer/SwfCanvas.h"
#include "frameweaver/swfplayer/SwfDisplayList.h"
#include "frameweaver/swfplayer/SwfTimeline.h"

// Where a character drawn through toPixels may touch the picture: the box of a shape's edges
// or of a text's bounds, widened by a pixel and cut to the picture; empty for what is not
// drawn.
SwfPixelBox CharacterBox(const SwfCharacter& character, const SwfAffine& toPixels, int32_t width, int32_t height);

// The box to draw anew when the picture of stage before (at frame beforeFrame) is to show
// stage after (at frame afterFrame); the whole picture when a text is in it, as texts are
// only drawn whole. The identifiers must name the same characters in both frames (none
// defined or freed between them) and the background must be the same.
SwfPixelBox ChangedArea(const SwfStage& before, const SwfStage& after, const SwfTimeline& timeline,
                        int32_t afterFrame, const SwfAffine& toStage);
