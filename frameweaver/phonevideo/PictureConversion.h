#pragma once
// Picture work of the phone converter on YV12 pictures: a Y plane of w x h, then the Cr and
// the Cb plane, each (w / 2) x (h / 2), packed without padding.

#include <cstddef>
#include <cstdint>
#include <span>

constexpr int SCALE_ONE = 10000;  // scales are fixed point in units of 1/10000

// Bytes of a YV12 picture of w x h: the Y plane and the two half-size chroma planes.
size_t Yv12Size(int width, int height);

// The scale of a side, in 1/10000: target * 10000 / source.
int PlaneScale(int targetSide, int sourceSide);

// Nearest-neighbour scaling of a YV12 picture: target row i and column j take source row
// i * 10000 / yScale and column j * 10000 / xScale, in the Y plane and likewise in both
// chroma planes. A source position past the last row or column takes the last one.
void ScalePlanes(std::span<const uint8_t> source, int sourceWidth, int sourceHeight,
                 std::span<uint8_t> target, int width, int height, int xScale, int yScale);

// Each plane of a YV12 picture of w x h turned a quarter counter-clockwise into one of
// h x w (common/QuarterTurn.h); the chroma planes, (w / 2) x (h / 2), likewise.
void TurnYv12(std::span<const uint8_t> source, int width, int height, std::span<uint8_t> target);

// A bottom-up 24-bit DIB (B, G, R per pixel, rows without padding) to YV12:
//   Y  = (306 R + 601 G + 117 B) >> 10
//   Cr = ((512 R - 429 G - 83 B) >> 10) + 128
//   Cb = ((512 B - 340 G - 172 R) >> 10) + 128
// Each pixel writes the chroma of its 2 x 2 block in row-major order, so the block's
// bottom-right pixel sets it. Pixels of an odd last row or column have no chroma sample.
void ConvertRgb24ToYv12(std::span<const uint8_t> rgb, int width, int height, std::span<uint8_t> yv12);
