/*
 * Scales, turns and recolours pictures in YV12 layout, which is a full luma plane followed by the
 * Cr and then the Cb plane at half width and height. Results go into buffers the caller provides;
 * a buffer that is too small makes the function return silently with the target untouched.
 * PlaneScale supplies the factors that ScalePlanes expects.
 */
#include "frameweaver/phonevideo/PictureConversion.h"

#include <algorithm>

#include "common/QuarterTurn.h"

namespace {

// Widens before multiplying, so the product is not limited to int. Also used as the offset of a
// row.
size_t Area(int width, int height) { return static_cast<size_t>(width) * static_cast<size_t>(height); }

// The source position of a target position; never past the source side.
int SourceIndex(int target, int scale, int sourceSide) {
  // With a scale of half SCALE_ONE, target 30 reads source 60. PlaneScale rounds down, so the
  // quotient can land past the end and needs the clamp.
  int64_t index = static_cast<int64_t>(target) * SCALE_ONE / scale;
  return static_cast<int>(std::min<int64_t>(index, sourceSide - 1));
}

// Nearest-neighbour scaling: each target pixel copies one source pixel without blending.
void ScalePlane(const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* target, int width,
                int height, int xScale, int yScale) {
  for (int i = 0; i < height; ++i) {
    const uint8_t* sourceRow = source + Area(sourceWidth, SourceIndex(i, yScale, sourceHeight));
    uint8_t* targetRow = target + Area(width, i);
    for (int j = 0; j < width; ++j) targetRow[j] = sourceRow[SourceIndex(j, xScale, sourceWidth)];
  }
}

// The three formulas stay within 0..255 for any 8-bit R, G and B.
uint8_t Byte(int value) { return static_cast<uint8_t>(value); }

}  // namespace

// 176 x 144 takes 25344 + 2 * 6336 = 38016 bytes. Odd sides round down for chroma.
size_t Yv12Size(int width, int height) { return Area(width, height) + 2 * Area(width / 2, height / 2); }

// Target over source in units of SCALE_ONE, rounded down. The source side is the divisor and must
// not be zero.
int PlaneScale(int targetSide, int sourceSide) {
  // At least 1, so that a source far larger than the target cannot divide by zero.
  return std::max(1, static_cast<int>(static_cast<int64_t>(targetSide) * SCALE_ONE / sourceSide));
}

void ScalePlanes(std::span<const uint8_t> source, int sourceWidth, int sourceHeight,
                 std::span<uint8_t> target, int width, int height, int xScale, int yScale) {
  if (source.size() < Yv12Size(sourceWidth, sourceHeight) || target.size() < Yv12Size(width, height)) return;
  if (sourceWidth <= 0 || sourceHeight <= 0 || xScale <= 0 || yScale <= 0) return;
  ScalePlane(source.data(), sourceWidth, sourceHeight, target.data(), width, height, xScale, yScale);
  int sourceChromaWidth = sourceWidth / 2, sourceChromaHeight = sourceHeight / 2;
  // A source one pixel wide or high has no chroma, so only the target's luma is written.
  if (sourceChromaWidth == 0 || sourceChromaHeight == 0) return;
  size_t sourceChroma = Area(sourceChromaWidth, sourceChromaHeight);
  size_t targetChroma = Area(width / 2, height / 2);
  // Chroma uses the luma factors, since both source and target sides are halved.
  for (size_t plane = 0; plane < 2; ++plane) {
    ScalePlane(source.data() + Area(sourceWidth, sourceHeight) + plane * sourceChroma, sourceChromaWidth,
               sourceChromaHeight, target.data() + Area(width, height) + plane * targetChroma, width / 2,
               height / 2, xScale, yScale);
  }
}

// The target's sides are swapped, but each plane keeps its byte count and offset. For 176 x 144
// the chroma planes start at 25344 and 31680.
void TurnYv12(std::span<const uint8_t> source, int width, int height, std::span<uint8_t> target) {
  if (width <= 0 || height <= 0 || source.size() < Yv12Size(width, height) || target.size() < Yv12Size(width, height)) {
    return;
  }
  size_t luma = Area(width, height), chroma = Area(width / 2, height / 2);
  TurnQuarterCounterClockwise(source.first(luma), width, height, target.first(luma));
  for (size_t plane = 0; plane < 2; ++plane) {
    size_t at = luma + plane * chroma;
    TurnQuarterCounterClockwise(source.subspan(at, chroma), width / 2, height / 2, target.subspan(at, chroma));
  }
}

void ConvertRgb24ToYv12(std::span<const uint8_t> rgb, int width, int height, std::span<uint8_t> yv12) {
  if (width <= 0 || height <= 0 || rgb.size() < Area(width, height) * 3 || yv12.size() < Yv12Size(width, height)) {
    return;
  }
  int chromaWidth = width / 2, chromaHeight = height / 2;
  uint8_t* luma = yv12.data();
  uint8_t* cr = luma + Area(width, height);
  uint8_t* cb = cr + Area(chromaWidth, chromaHeight);
  for (int row = 0; row < height; ++row) {
    // The RGB rows are stored bottom-up without padding, so row 0 of 144 reads stored row 143.
    const uint8_t* pixel = rgb.data() + Area(width, height - 1 - row) * 3;
    for (int column = 0; column < width; ++column, pixel += 3) {
      int b = pixel[0], g = pixel[1], r = pixel[2];
      // The weights add up to 1024, so white gives exactly 255.
      luma[Area(width, row) + static_cast<size_t>(column)] = Byte((306 * r + 601 * g + 117 * b) >> 10);
      // With an odd side the last column or row has luma but no chroma sample.
      if (column / 2 >= chromaWidth || row / 2 >= chromaHeight) continue;
      size_t at = Area(chromaWidth, row / 2) + static_cast<size_t>(column / 2);
      // The four pixels of a 2 x 2 block write the same place, so the bottom right one decides.
      // The weights add up to 0, which gives 128 for greys; pure red gives a Cr of 255 and cyan 0.
      cr[at] = Byte(((512 * r - 429 * g - 83 * b) >> 10) + 128);
      cb[at] = Byte(((512 * b - 340 * g - 172 * r) >> 10) + 128);
    }
  }
}
