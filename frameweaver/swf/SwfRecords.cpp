#include "frameweaver/swf/SwfRecords.h"

#include <algorithm>
#include <cstdlib>

#include "frameweaver/swf/SwfBitWriter.h"
#include "frameweaver/swf/SwfMessages.h"

namespace {

// A StraightEdgeRecord holds NumBits - 2 in 4 bits, so one edge spans at most 17 signed bits.
constexpr int64_t LONGEST_EDGE = 65535;

void PutStraightEdge(SwfBitWriter& bits, bool vertical, int64_t delta) {
  int numBits = std::max(2, SwfBitWidth(delta));
  bits.Flag(true);                 // TypeFlag: edge
  bits.Flag(true);                 // StraightFlag
  bits.Unsigned(numBits - 2, 4);   // NumBits
  bits.Flag(false);                // GeneralLineFlag
  bits.Flag(vertical);             // VertLineFlag
  bits.Signed(delta, numBits);     // VertDeltaY or DeltaX
}

// An edge too long for one record (a huge picture at its own size) goes as several records
// in the same direction, so the outline stays closed.
void PutEdge(SwfBitWriter& bits, bool vertical, int64_t delta) {
  do {
    int64_t part = std::clamp(delta, -LONGEST_EDGE, LONGEST_EDGE);
    PutStraightEdge(bits, vertical, part);
    delta -= part;
  } while (delta != 0);
}

}  // namespace

std::vector<uint8_t> SwfRect(int32_t xMin, int32_t xMax, int32_t yMin, int32_t yMax) {
  auto magnitude = [](int64_t v) { return v < 0 ? 1 - v : v; };
  int64_t largest = std::max({magnitude(xMin), magnitude(xMax), magnitude(yMin), magnitude(yMax)});
  int nbits = SwfBitWidth(largest);
  SwfBitWriter bits;
  bits.Unsigned(nbits, 5);  // Nbits
  bits.Signed(xMin, nbits);
  bits.Signed(xMax, nbits);
  bits.Signed(yMin, nbits);
  bits.Signed(yMax, nbits);
  return bits.Finish();
}

std::vector<uint8_t> SwfMatrixRecord(const SwfMatrix& matrix) {
  SwfBitWriter bits;
  bits.Flag(matrix.hasScale);  // HasScale
  if (matrix.hasScale) {
    int nscale = std::max(SwfBitWidth(matrix.scaleX), SwfBitWidth(matrix.scaleY));
    bits.Unsigned(nscale, 5);  // NScaleBits
    bits.Signed(matrix.scaleX, nscale);
    bits.Signed(matrix.scaleY, nscale);
  }
  if (matrix.hasRotate) ShowNotImplemented();
  bits.Flag(false);  // HasRotate
  int ntranslate = matrix.translateX == 0 && matrix.translateY == 0
                       ? 0
                       : std::max(SwfBitWidth(matrix.translateX), SwfBitWidth(matrix.translateY));
  bits.Unsigned(ntranslate, 5);  // NTranslateBits
  bits.Signed(matrix.translateX, ntranslate);
  bits.Signed(matrix.translateY, ntranslate);
  return bits.Finish();
}

std::vector<uint8_t> SwfBitmapFillMatrix() {
  return SwfMatrixRecord({true, BITMAP_FILL_SCALE, BITMAP_FILL_SCALE, false, 0, 0});
}

std::vector<uint8_t> SwfAlphaAddTransform(int32_t alpha) {
  int nbits = SwfBitWidth(alpha);
  SwfBitWriter bits;
  bits.Flag(true);           // HasAddTerms
  bits.Flag(false);          // HasMultTerms
  bits.Unsigned(nbits, 4);   // Nbits
  bits.Signed(0, nbits);     // RedAddTerm
  bits.Signed(0, nbits);     // GreenAddTerm
  bits.Signed(0, nbits);     // BlueAddTerm
  bits.Signed(alpha, nbits); // AlphaAddTerm
  return bits.Finish();
}

std::vector<uint8_t> SwfRectangleShapeRecords(const PixelRect& rect) {
  int64_t left = int64_t{rect.left} * TWIPS_PER_PIXEL;
  int64_t top = int64_t{rect.top} * TWIPS_PER_PIXEL;
  int64_t right = int64_t{rect.right} * TWIPS_PER_PIXEL;
  int64_t bottom = int64_t{rect.bottom} * TWIPS_PER_PIXEL;
  SwfBitWriter bits;
  bits.Flag(false);  // TypeFlag: not an edge
  bits.Flag(false);  // StateNewStyles
  bits.Flag(false);  // StateLineStyle
  bits.Flag(false);  // StateFillStyle1
  bits.Flag(true);   // StateFillStyle0
  bits.Flag(true);   // StateMoveTo
  int moveBits = right == 0 && bottom == 0 ? 0 : std::max(SwfBitWidth(right), SwfBitWidth(bottom));
  bits.Unsigned(moveBits, 5);      // MoveBits
  bits.Signed(right, moveBits);    // MoveDeltaX
  bits.Signed(bottom, moveBits);   // MoveDeltaY
  bits.Unsigned(1, 1);             // FillStyle0, in NumFillBits = 1
  PutEdge(bits, true, top - bottom);
  PutEdge(bits, false, left - right);
  PutEdge(bits, true, bottom - top);
  PutEdge(bits, false, right - left);
  bits.Unsigned(0, 6);  // EndShapeRecord
  return bits.Finish();
}
