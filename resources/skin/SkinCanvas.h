#pragma once
// A small anti-aliased painter for the skin bitmaps and the program icons: shapes are given by
// their signed distance (negative inside), so every edge is smooth at any size; text is drawn
// with FreeType in IPA P Gothic. The result is a 24-bit raster image, or pixels with their
// opacity for a canvas that starts transparent.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "frameweaver/picture/RasterImage.h"

struct Rgb {
  float r = 0;
  float g = 0;
  float b = 0;
};

Rgb Mix(Rgb from, Rgb to, float t);

// Signed distances of the shapes the skin is made of, at the point (x, y).
float RoundRectDistance(float x, float y, float left, float top, float right, float bottom, float radius);
float CircleDistance(float x, float y, float cx, float cy, float radius);
// A stroke of the given width from (x0, y0) to (x1, y1) with round ends.
float SegmentDistance(float x, float y, float x0, float y0, float x1, float y1, float width);
// A convex polygon given clockwise or anticlockwise (n points, xs and ys interleaved).
float ConvexDistance(float x, float y, std::span<const float> points);
inline float ConvexDistance(float x, float y, std::initializer_list<float> points) {
  return ConvexDistance(x, y, std::span<const float>(points.begin(), points.size()));
}

using Distance = std::function<float(float x, float y)>;
using Paint = std::function<Rgb(float x, float y)>;

class SkinCanvas {
 public:
  SkinCanvas(int32_t width, int32_t height, Rgb fill);
  // A canvas of no colour at all, to be drawn on and kept with its opacity.
  static SkinCanvas Transparent(int32_t width, int32_t height);

  // Covers the shape with the paint; opacity 0..1.
  void Fill(const Distance& shape, const Paint& paint, float opacity = 1);
  void Fill(const Distance& shape, Rgb colour, float opacity = 1) {
    Fill(shape, [colour](float, float) { return colour; }, opacity);
  }
  // Code page 932 text with its left edge at x and its baseline at y; the width it took.
  float Text(const std::string& cp932, float x, float baseline, int32_t pixelSize, Rgb colour);
  static float TextWidth(const std::string& cp932, int32_t pixelSize);
  // The largest size from pixelSize down to 9 at which the text fits the width.
  static int32_t FittingSize(const std::string& cp932, int32_t pixelSize, float width);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  RasterImage ToRaster() const;
  // 0xAABBGGRR values, row by row from the top; the high byte is the opacity (255 opaque).
  std::vector<uint32_t> ToRgba() const;

 private:
  void Blend(int32_t x, int32_t y, Rgb colour, float alpha);

  int32_t width_;
  int32_t height_;
  std::vector<Rgb> pixels_;
  std::vector<float> opacity_;
};
