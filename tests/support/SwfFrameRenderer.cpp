#include <algorithm>
#include <cmath>

#include "tests/support/SwfReader.h"

namespace testing_support {
namespace {

SwfPoint Apply(const SwfTransform& m, SwfPoint p) {
  return {m.a * p.x + m.c * p.y + m.tx, m.b * p.x + m.d * p.y + m.ty};
}

// The inverse of a matrix that is not degenerate; nothing is drawn through a degenerate one.
bool Invert(const SwfTransform& m, SwfTransform& inverse) {
  double det = m.a * m.d - m.b * m.c;
  if (std::abs(det) < 1e-12) return false;
  inverse.a = m.d / det;
  inverse.b = -m.b / det;
  inverse.c = -m.c / det;
  inverse.d = m.a / det;
  inverse.tx = -(inverse.a * m.tx + inverse.c * m.ty);
  inverse.ty = -(inverse.b * m.tx + inverse.d * m.ty);
  return true;
}

// The fill style whose region holds the point: an edge bounds the regions of the styles on
// its two sides, and a point lies inside a style's region when a ray from it crosses that
// style's edges an odd number of times. The later style wins where regions overlap.
int FillAt(const SwfShape& shape, SwfPoint p) {
  int found = 0;
  for (int style = 1; style <= int(shape.fills.size()); ++style) {
    bool inside = false;
    for (const SwfEdge& e : shape.edges) {
      if ((e.fill0 == style) == (e.fill1 == style)) continue;
      if ((e.from.y > p.y) == (e.to.y > p.y)) continue;
      double x = e.from.x + (p.y - e.from.y) * (e.to.x - e.from.x) / (e.to.y - e.from.y);
      if (p.x < x) inside = !inside;
    }
    if (inside) found = style;
  }
  return found;
}

// 0xRRGGBBAA of the fill at a point of the shape (twips).
uint32_t FillColour(const SwfMovieData& movie, const SwfFillStyle& fill, SwfPoint p) {
  if (fill.type == 0x00) return fill.rgba;
  auto found = movie.bitmaps.find(fill.bitmap);
  SwfTransform toBitmap;
  if (found == movie.bitmaps.end() || !Invert(fill.matrix, toBitmap)) return 0;
  const SwfBitmap& bitmap = found->second;
  SwfPoint b = Apply(toBitmap, p);
  auto x = int64_t(std::floor(b.x)), y = int64_t(std::floor(b.y));
  if (fill.type == 0x40 || fill.type == 0x42) {  // repeating
    x = ((x % bitmap.width) + bitmap.width) % bitmap.width;
    y = ((y % bitmap.height) + bitmap.height) % bitmap.height;
  } else {  // clipped: the edge pixels go on outside the bitmap
    x = std::clamp<int64_t>(x, 0, bitmap.width - 1);
    y = std::clamp<int64_t>(y, 0, bitmap.height - 1);
  }
  return bitmap.rgb[size_t(y) * size_t(bitmap.width) + size_t(x)] << 8 | 0xFF;
}

uint32_t Blend(uint32_t under, uint32_t rgba, const SwfColourTransform& cx) {
  double channel[4] = {double(rgba >> 24), double(rgba >> 16 & 0xFF), double(rgba >> 8 & 0xFF),
                       double(rgba & 0xFF)};
  for (int i = 0; i < 4; ++i) channel[i] = std::clamp(channel[i] * cx.mult[i] + cx.add[i], 0.0, 255.0);
  double alpha = channel[3] / 255;
  uint32_t out = 0;
  for (int i = 0; i < 3; ++i) {
    double below = double(under >> (16 - 8 * i) & 0xFF);
    out |= uint32_t(std::lround(channel[i] * alpha + below * (1 - alpha))) << (16 - 8 * i);
  }
  return out;
}

void DrawShape(const SwfMovieData& movie, const SwfShape& shape, const SwfPlacement& placed, RgbPicture& picture) {
  SwfTransform toShape;
  if (shape.edges.empty() || !Invert(placed.matrix, toShape)) return;
  // Only the pixels under the shape's outline, on the stage.
  double left = 1e18, top = 1e18, right = -1e18, bottom = -1e18;
  for (const SwfEdge& e : shape.edges) {
    for (SwfPoint p : {e.from, e.to}) {
      SwfPoint s = Apply(placed.matrix, p);
      left = std::min(left, s.x), right = std::max(right, s.x);
      top = std::min(top, s.y), bottom = std::max(bottom, s.y);
    }
  }
  auto x0 = int32_t(std::clamp(std::floor(left / 20), 0.0, double(picture.width)));
  auto x1 = int32_t(std::clamp(std::ceil(right / 20), 0.0, double(picture.width)));
  auto y0 = int32_t(std::clamp(std::floor(top / 20), 0.0, double(picture.height)));
  auto y1 = int32_t(std::clamp(std::ceil(bottom / 20), 0.0, double(picture.height)));
  for (int32_t y = y0; y < y1; ++y) {
    for (int32_t x = x0; x < x1; ++x) {
      SwfPoint p = Apply(toShape, {(x + 0.5) * 20, (y + 0.5) * 20});
      int style = FillAt(shape, p);
      if (style == 0) continue;
      uint32_t& pixel = picture.rgb[size_t(y) * size_t(picture.width) + size_t(x)];
      pixel = Blend(pixel, FillColour(movie, shape.fills[size_t(style - 1)], p), placed.colour);
    }
  }
}

}  // namespace

RgbPicture RenderSwfFrame(const SwfMovieData& movie, size_t frame) {
  RgbPicture picture{movie.width, movie.height,
                     std::vector<uint32_t>(size_t(movie.width) * size_t(movie.height), movie.background)};
  for (const auto& [depth, placed] : movie.frames.at(frame)) {
    auto shape = movie.shapes.find(placed.character);
    if (shape != movie.shapes.end()) DrawShape(movie, shape->second, placed, picture);
  }
  return picture;
}

}  // namespace testing_support
