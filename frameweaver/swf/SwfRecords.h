#pragma once
// The bit-packed records inside SWF tags, each returned as its own padded bytes.

#include <cstdint>
#include <vector>

#include "frameweaver/picture/RasterImage.h"

constexpr int32_t TWIPS_PER_PIXEL = 20;
// 20.0 in 16.16 fixed point: a bitmap pixel covers 20 twips.
constexpr int32_t BITMAP_FILL_SCALE = 20 << 16;

// RECT: Nbits, then Xmin, Xmax, Ymin, Ymax (twips).
std::vector<uint8_t> SwfRect(int32_t xMin, int32_t xMax, int32_t yMin, int32_t yMax);

struct SwfMatrix {
  bool hasScale = false;
  int32_t scaleX = 0;  // 16.16 fixed point
  int32_t scaleY = 0;
  bool hasRotate = false;  // never written: shows the not-implemented message
  int32_t translateX = 0;  // twips
  int32_t translateY = 0;
};

std::vector<uint8_t> SwfMatrixRecord(const SwfMatrix& matrix);

// The matrix of every bitmap fill: scale 20 both ways, no translation.
std::vector<uint8_t> SwfBitmapFillMatrix();

// CXFORMWITHALPHA with add terms only: red, green, blue 0 and the given alpha.
std::vector<uint8_t> SwfAlphaAddTransform(int32_t alpha);

// The shape records of a filled rectangle (pixels): move to the bottom-right corner with fill
// style 1, then up, left, down and right, then the end record.
std::vector<uint8_t> SwfRectangleShapeRecords(const PixelRect& rect);
