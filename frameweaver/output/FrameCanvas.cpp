#include "frameweaver/output/FrameCanvas.h"

#include "common/FileUtil.h"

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

bool FrameCanvas::WriteFrame(const std::string& path, bool transpose) {
  bool repeat = !changed_ && transpose == lastTransposed_ && !lastPath_.empty();
  if (repeat && LinkFile(lastPath_, path)) return true;
  if (!repeat) {
    RasterImage frame = BackgroundImage();
    for (const RasterImage& layer : layers_) {
      if (!layer.IsEmpty()) frame.DrawOver(layer, 0, 0);
    }
    if (transpose) frame.Transpose();
    lastFrame_ = frame.BmpFileImage();
    changed_ = false;
    lastTransposed_ = transpose;
  }
  lastPath_ = path;
  return WriteWholeFile(path, lastFrame_);
}
