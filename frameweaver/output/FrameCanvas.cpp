#include "frameweaver/output/FrameCanvas.h"


FrameCanvas::FrameCanvas(int32_t width, int32_t height, uint32_t background)
    : width_(width), height_(height), background_(background) {}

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
  if (from == to) return;
  Layer(to) = std::move(Layer(from));
  EmptyLayer(from);
}

RasterImage FrameCanvas::BackgroundImage() const {
  RasterImage image;
  image.Create(width_, height_, background_);
  return image;
}

FrameBuffer FrameCanvas::ComposeFrame(bool transpose) {
  if (!changed_ && transpose == lastTransposed_ && lastFrame_) return lastFrame_;
  RasterImage frame = BackgroundImage();
  for (const RasterImage& layer : layers_) {
    if (!layer.IsEmpty()) frame.DrawOver(layer, 0, 0);
  }
  if (transpose) frame.Transpose();
  lastFrame_ = std::make_shared<const std::vector<uint8_t>>(frame.BmpFileImage());
  changed_ = false;
  lastTransposed_ = transpose;
  return lastFrame_;
}
