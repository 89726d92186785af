#pragma once
// The stack of stage-sized layers the frame renderer composes: each frame is the background
// with every non-empty layer drawn over it in order, transparent pixels skipped.

#include <array>
#include <cstdint>
#include <memory>

#include "frameweaver/output/FrameBuffer.h"
#include "frameweaver/picture/RasterImage.h"

class FrameCanvas {
 public:
  static constexpr int LAYER_COUNT = 256;

  // Frames are made in buffers of the pool (a pool of the canvas's own when none is given).
  FrameCanvas(int32_t width, int32_t height, uint32_t background,
              std::shared_ptr<FrameBufferPool> pool = FrameBufferPool::Create());

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  uint32_t Background() const { return background_; }

  // The layer to draw into; marks the picture as changed.
  RasterImage& Layer(int index);
  bool HasLayer(int index) const { return !layers_[static_cast<size_t>(index)].IsEmpty(); }
  void EmptyLayer(int index);
  // Makes the layer a transparent stage image ("new layer").
  RasterImage& NewLayer(int index);
  // Moves a layer's picture to another index (emptying the first).
  void MoveLayer(int from, int to);
  // A stage image of the background colour.
  RasterImage BackgroundImage() const;

  // Composes the frame, turned a quarter counter-clockwise when asked (a portrait stage in a
  // phone video), as a 24-bit BMP file image. A frame that repeats the one before is the
  // same buffer.
  FrameBuffer ComposeFrame(bool turn);

 private:
  int32_t width_;
  int32_t height_;
  uint32_t background_;
  std::array<RasterImage, LAYER_COUNT> layers_;
  bool changed_ = true;
  bool lastTurned_ = false;
  FrameBuffer lastFrame_;
  std::shared_ptr<FrameBufferPool> pool_;
  RasterImage composed_;  // kept, so that its pixels are allocated once
};
