/*
 * Draws, blends, turns and resamples pictures held as one vector of 32-bit pixels. Drawing and
 * blending first cut their rectangle down with Clip, so their row loops need no bounds checks.
 * Resizing comes together in ScaleIntoCanvas, which lists the source column and row behind the
 * visible canvas positions and fills a new buffer from those lists. Turning and resizing build
 * their result beside the old pixels and move it in at the end; width and height must change with
 * it, because indexing and clipping rely on them.
 */
#include "frameweaver/picture/RasterImage.h"

#include <algorithm>
#include <cmath>

#include "common/QuarterTurn.h"

namespace {

// The part of source rectangle `part` that exists in the source and, drawn with its top-left
// at (x + part.left, y + part.top), lands inside a destination of the given size.
struct ClippedDraw {
  int32_t sourceLeft, sourceTop, destLeft, destTop, width, height;
};

// Works in source coordinates: source column s lands at x + s, so it shows from s = -x up to
// destination.width - x. With x = -10, a source 100 wide and a destination 50 wide, columns 10 to
// 59 are drawn, starting at destination column 0.
ClippedDraw Clip(const RasterImage& destination, const RasterImage& source, int32_t x, int32_t y,
                 const PixelRect& part) {
  int64_t left = std::max<int64_t>({part.left, 0, int64_t{-x}});
  int64_t top = std::max<int64_t>({part.top, 0, int64_t{-y}});
  int64_t right = std::min<int64_t>({part.right, source.width, int64_t{destination.width} - x});
  int64_t bottom = std::min<int64_t>({part.bottom, source.height, int64_t{destination.height} - y});
  // A zero size keeps the callers' row loops from running, so they form no pointer to a missing
  // pixel.
  if (right <= left || bottom <= top) return {0, 0, 0, 0, 0, 0};
  return {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(x + left),
          static_cast<int32_t>(y + top), static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top)};
}

// Products and quotients with the factor are truncated unrounded, as the extended precision
// of the original arithmetic did: 240 x (320.0 / 240.0) is just below 320 and gives 319.
int64_t ScaledSize(int32_t size, double factor) {
  return static_cast<int64_t>(std::trunc(static_cast<long double>(size) * factor));
}

// For each of `count` new positions, the old position trunc(i / factor), kept inside the old
// size.
std::vector<int32_t> NearestSources(int64_t first, int32_t count, double factor, int32_t oldSize) {
  std::vector<int32_t> sources(static_cast<size_t>(std::max(count, 0)));
  for (int32_t i = 0; i < count; ++i) {
    // With factor 2 and an old size of 3, positions 0 to 5 read 0, 0, 1, 1, 2, 2. An empty picture
    // or a factor of 0 gives a count of 0, so neither the division nor the clamp is reached then.
    long double old = std::trunc(static_cast<long double>(first + i) / factor);
    sources[static_cast<size_t>(i)] = static_cast<int32_t>(std::clamp<long double>(old, 0, oldSize - 1));
  }
  return sources;
}

}  // namespace

void RasterImage::Create(int32_t newWidth, int32_t newHeight, uint32_t fill) {
  // A negative size must become 0 before the cast to size_t, which would turn it into a huge
  // count.
  width = std::max(newWidth, 0);
  height = std::max(newHeight, 0);
  pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
}

RasterImage RasterImage::CopyOf(const RasterImage& source) { return source; }

RasterImage RasterImage::CopyOf(const RasterImage& source, const PixelRect& part) {
  RasterImage copy;
  copy.bits = source.bits;
  copy.resolution = source.resolution;
  // DrawPart skips transparent source pixels, so they come out right only because the copy starts
  // transparent.
  copy.Create(part.right - part.left, part.bottom - part.top, TRANSPARENT_PIXEL);
  copy.DrawPart(source, -part.left, -part.top, part);
  return copy;
}

void RasterImage::Fill(uint32_t value) { std::fill(pixels.begin(), pixels.end(), value); }

void RasterImage::ClearOutside(const PixelRect& keep) {
  for (int32_t y = 0; y < height; ++y) {
    bool rowKept = y >= keep.top && y < keep.bottom;
    for (int32_t x = 0; x < width; ++x) {
      if (!rowKept || x < keep.left || x >= keep.right) SetPixel(x, y, TRANSPARENT_PIXEL);
    }
  }
}

void RasterImage::DrawOver(const RasterImage& source, int32_t x, int32_t y) {
  DrawPart(source, x, y, {0, 0, source.width, source.height});
}

void RasterImage::DrawPart(const RasterImage& source, int32_t x, int32_t y, const PixelRect& part) {
  ClippedDraw d = Clip(*this, source, x, y, part);
  for (int32_t row = 0; row < d.height; ++row) {
    const uint32_t* from = &source.pixels[source.Index(d.sourceLeft, d.sourceTop + row)];
    uint32_t* to = &pixels[Index(d.destLeft, d.destTop + row)];
    for (int32_t i = 0; i < d.width; ++i) {
      if (from[i] != TRANSPARENT_PIXEL) to[i] = from[i];
    }
  }
}

void RasterImage::BlendOver(const RasterImage& source, int32_t x, int32_t y, int32_t alpha) {
  ClippedDraw d = Clip(*this, source, x, y, {0, 0, source.width, source.height});
  const double weight = alpha / 255.0;
  for (int32_t row = 0; row < d.height; ++row) {
    const uint32_t* from = &source.pixels[source.Index(d.sourceLeft, d.sourceTop + row)];
    uint32_t* to = &pixels[Index(d.destLeft, d.destTop + row)];
    for (int32_t i = 0; i < d.width; ++i) {
      if (from[i] == TRANSPARENT_PIXEL) continue;
      // A transparent destination would otherwise read as white, its low three bytes being 0xFF.
      // Even alpha 0 therefore turns it black.
      uint32_t under = to[i] == TRANSPARENT_PIXEL ? 0 : to[i];
      uint32_t blended = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        int f = static_cast<int>((from[i] >> shift) & 0xFF);
        int g = static_cast<int>((under >> shift) & 0xFF);
        // Truncation goes towards the pixel underneath: at alpha 128, f = 200 over g = 100 adds
        // trunc(50.2) and gives 150.
        int value = g + static_cast<int>(std::trunc(weight * (f - g)));
        blended |= static_cast<uint32_t>(std::clamp(value, 0, 255)) << shift;
      }
      to[i] = blended;
    }
  }
}

void RasterImage::TurnCounterClockwise() {
  std::vector<uint32_t> turned(pixels.size());
  TurnQuarterCounterClockwise<uint32_t>(pixels, width, height, turned);
  pixels = std::move(turned);
  std::swap(width, height);
}

void RasterImage::Scale(double factor) {
  auto newWidth = static_cast<int32_t>(ScaledSize(width, factor));
  auto newHeight = static_cast<int32_t>(ScaledSize(height, factor));
  ScaleIntoCanvas(factor, newWidth, newHeight, TRANSPARENT_PIXEL);
}

void RasterImage::FitCanvas(int32_t newWidth, int32_t newHeight, uint32_t fill) {
  ScaleIntoCanvas(1.0, newWidth, newHeight, fill);
}

void RasterImage::ScaleIntoCanvas(double factor, int32_t canvasWidth, int32_t canvasHeight, uint32_t fill) {
  canvasWidth = std::max(canvasWidth, 0);
  canvasHeight = std::max(canvasHeight, 0);
  // The scaled picture's size, and where the canvas's corner falls in it.
  int64_t scaledWidth = ScaledSize(width, factor);
  int64_t scaledHeight = ScaledSize(height, factor);
  // Positive offsets crop, negative ones pad. Division truncates towards zero, so an odd pixel
  // falls to the right or bottom: 5 columns into 2 lose one on the left and two on the right.
  int64_t offsetX = (scaledWidth - canvasWidth) / 2;
  int64_t offsetY = (scaledHeight - canvasHeight) / 2;
  // Canvas columns and rows that fall on the scaled picture.
  int32_t firstX = static_cast<int32_t>(std::clamp<int64_t>(-offsetX, 0, canvasWidth));
  // The lower bound firstX keeps the count from going negative.
  int32_t endX = static_cast<int32_t>(std::clamp<int64_t>(scaledWidth - offsetX, firstX, canvasWidth));
  int32_t firstY = static_cast<int32_t>(std::clamp<int64_t>(-offsetY, 0, canvasHeight));
  int32_t endY = static_cast<int32_t>(std::clamp<int64_t>(scaledHeight - offsetY, firstY, canvasHeight));
  std::vector<int32_t> columns = NearestSources(offsetX + firstX, endX - firstX, factor, width);
  std::vector<int32_t> rows = NearestSources(offsetY + firstY, endY - firstY, factor, height);

  std::vector<uint32_t> result(static_cast<size_t>(canvasWidth) * static_cast<size_t>(canvasHeight), fill);
  for (int32_t y = firstY; y < endY; ++y) {
    uint32_t* to = &result[static_cast<size_t>(y) * static_cast<size_t>(canvasWidth)];
    int32_t sourceRow = rows[static_cast<size_t>(y - firstY)];
    // Enlarging repeats source rows, so the finished row above is copied instead of looked up
    // again.
    if (y > firstY && sourceRow == rows[static_cast<size_t>(y - firstY - 1)]) {
      std::copy_n(to - canvasWidth + firstX, endX - firstX, to + firstX);  // same row again
      continue;
    }
    const uint32_t* from = &pixels[Index(0, sourceRow)];
    for (int32_t x = firstX; x < endX; ++x) to[x] = from[columns[static_cast<size_t>(x - firstX)]];
  }
  // Replaced only now, since the loop reads the old pixels and Index needs the old width.
  pixels = std::move(result);
  width = canvasWidth;
  height = canvasHeight;
}
