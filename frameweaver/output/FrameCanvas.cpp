/*
 * Keeps a stack of layers and the last composed buffer, which it reuses while nothing has changed.
 * Writable access to a layer goes through Layer, which sets the changed flag, and ComposeFrame
 * clears it once a new buffer is written. A reference from Layer must therefore be fetched again
 * after each composed frame, or later drawing goes unnoticed.
 */
#include "frameweaver/output/FrameCanvas.h"


FrameCanvas::FrameCanvas(int32_t width, int32_t height, uint32_t background, std::shared_ptr<FrameBufferPool> pool)
    : width_(width), height_(height), background_(background), pool_(std::move(pool)) {}

RasterImage& FrameCanvas::Layer(int index) {
  changed_ = true;
  return layers_.at(static_cast<size_t>(index));
}

void FrameCanvas::EmptyLayer(int index) { Layer(index) = RasterImage(); }

RasterImage& FrameCanvas::NewLayer(int index) {
  RasterImage& layer = Layer(index);
  layer.Create(width_, height_, TRANSPARENT_PIXEL);
  return layer;
}

void FrameCanvas::MoveLayer(int from, int to) {
  // Without this return, moving a layer onto itself would end by emptying it.
  if (from == to) return;
  Layer(to) = std::move(Layer(from));
  EmptyLayer(from);
}

RasterImage FrameCanvas::BackgroundImage() const {
  RasterImage image;
  image.Create(width_, height_, background_);
  return image;
}

FrameBuffer FrameCanvas::ComposeFrame(bool turn) {
  if (!changed_ && turn == lastTurned_ && lastFrame_) return lastFrame_;
  composed_.Create(width_, height_, background_);
  for (const RasterImage& layer : layers_) {
    if (!layer.IsEmpty()) composed_.DrawOver(layer, 0, 0);
  }
  // The turn comes last because the layers are in unturned stage coordinates.
  if (turn) composed_.TurnCounterClockwise();
  std::shared_ptr<std::vector<uint8_t>> frame = pool_->Take();
  composed_.WriteBmpFileImage(*frame);
  lastFrame_ = std::move(frame);
  changed_ = false;
  lastTurned_ = turn;
  return lastFrame_;
}
