#pragma once
// The records that place and colour things on the stage: matrices (twips), colour
// transforms and colours, as the player keeps them after reading.

#include <cstdint>

#include "frameweaver/swfplayer/SwfBitReader.h"

// x' = a x + c y + tx, y' = b x + d y + ty (the SWF MATRIX: ScaleX a, RotateSkew0 b,
// RotateSkew1 c, ScaleY d).
struct SwfAffine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  // this after inner: a point goes through inner first.
  SwfAffine Then(const SwfAffine& outer) const;
  // Nothing when the matrix cannot be undone (a zero scale).
  bool Invert(SwfAffine& inverse) const;
  double X(double x, double y) const { return a * x + c * y + tx; }
  double Y(double x, double y) const { return b * x + d * y + ty; }
};

// Each channel goes c * mult / 256 + add, clamped to 0..255 (CXFORM and CXFORMWITHALPHA).
struct SwfColorTransform {
  int32_t mult[4] = {256, 256, 256, 256};  // red, green, blue, alpha
  int32_t add[4] = {0, 0, 0, 0};

  bool IsIdentity() const;
  SwfColorTransform Then(const SwfColorTransform& outer) const;
};

// Straight colour with alpha.
struct SwfColor {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  uint32_t ColorRef() const { return uint32_t{r} | uint32_t{g} << 8 | uint32_t{b} << 16; }
};

struct SwfTwipsRect {
  int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

SwfTwipsRect ReadRect(SwfBitReader& bits);
SwfAffine ReadMatrix(SwfBitReader& bits);
SwfColorTransform ReadColorTransform(SwfBitReader& bits, bool withAlpha);
SwfColor ReadRgb(SwfBitReader& bits);
SwfColor ReadRgba(SwfBitReader& bits);
