#pragma once
// The transitions of the show as raster frames. Each writes its frames through the writer
// and leaves the new picture alone in the picture layer.

#include <cstdint>
#include <functional>

#include "frameweaver/output/FrameCanvas.h"
#include "frameweaver/picture/RasterImage.h"

// The layers a scene uses. Only the current picture outlives a transition, so it always
// returns to PICTURE_LAYER; the frames stack in the same order as with ever-growing layer
// numbers, and long transitions never reach the caption layer.
constexpr int PICTURE_LAYER = 1;
constexpr int NEW_PICTURE_LAYER = 2;
constexpr int STEP_LAYER = 3;
constexpr int CAPTION_LAYER = 100;

// The scene's prepared picture and where it stands on the stage, in pixels.
struct TransitionPicture {
  RasterImage image;
  int32_t x = 0;
  int32_t y = 0;
  int32_t w = 0;
  int32_t h = 0;
};

using WriteFrameFn = std::function<void()>;

// The picture layer a transition leaves behind: the picture alone at its place on an
// otherwise transparent stage.
RasterImage PictureLayerAfterTransition(int32_t stageWidth, int32_t stageHeight, const TransitionPicture& picture);

// The frames the transition of effect code 1..17 over E frames writes: E, except for a split
// with no old picture to split, which writes none.
int TransitionFrameCount(int32_t effect, int frames, bool oldPicture);

// Runs the transition of effect code 1..17 over E frames.
void RenderTransition(FrameCanvas& canvas, int32_t effect, int frames, const TransitionPicture& picture,
                      const WriteFrameFn& writeFrame);
