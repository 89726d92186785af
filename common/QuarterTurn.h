#pragma once
// The quarter turn that stores a portrait stage in a landscape phone video: a picture of
// width x height, row by row from the top, turned counter-clockwise into height x width.
// The new (x, y) is the old (width - 1 - y, x): the stage's top edge becomes the left edge.
// A phone held upright, and a track matrix of a quarter turn clockwise, turn it back.

#include <cstddef>
#include <span>

template <typename Pixel>
void TurnQuarterCounterClockwise(std::span<const Pixel> source, int width, int height, std::span<Pixel> target) {
  if (width <= 0 || height <= 0) return;
  size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
  if (source.size() < w * h || target.size() < w * h) return;
  // Target row y is source column width - 1 - y, read from the top row down.
  for (size_t y = 0; y < w; ++y) {
    const Pixel* column = source.data() + (w - 1 - y);
    Pixel* row = target.data() + y * h;
    for (size_t x = 0; x < h; ++x) row[x] = column[x * w];
  }
}
