#pragma once
// Hand-made movies for the player's tests: any tag, in any order, with the records the
// player reads (rectangles, matrices with rotation, colour transforms with multiply terms,
// shapes with several fill styles), which our own builder never writes.

#include <cstdint>
#include <string>
#include <vector>

#include "frameweaver/swf/SwfBitWriter.h"

namespace swfplayer_test {

using Bytes = std::vector<uint8_t>;

struct Fill {
  uint8_t type = 0x00;  // 0x00 solid, 0x40..0x43 bitmap
  uint32_t rgba = 0xFF0000FF;  // 0xAABBGGRR for solid fills
  uint16_t bitmapId = 0;
  double scale = 20;    // bitmap pixel size in twips
  int32_t tx = 0, ty = 0;
};

struct Matrix {
  double scaleX = 1, scaleY = 1, rotate0 = 0, rotate1 = 0;
  int32_t tx = 0, ty = 0;  // twips
};

struct ColorTransform {
  int32_t mult[4] = {256, 256, 256, 256};
  int32_t add[4] = {0, 0, 0, 0};
};

class MovieWriter {
 public:
  MovieWriter(int32_t widthPx, int32_t heightPx, int version = 6, double frameRate = 12);

  MovieWriter& Tag(uint16_t code, const Bytes& body, bool longForm = false);
  MovieWriter& Background(uint32_t colorRef);
  MovieWriter& ShowFrame() { return Tag(1, {}); }
  // DefineShape (1), DefineShape2 (2) or DefineShape3 (3): a rectangle in pixels with the
  // fill as fill style 1.
  MovieWriter& RectangleShape(uint16_t id, int version, int32_t left, int32_t top, int32_t right, int32_t bottom,
                              const Fill& fill);
  // PlaceObject2 with whatever is given.
  MovieWriter& Place2(uint16_t depth, int32_t character, const Matrix* matrix, const ColorTransform* transform,
                      bool move = false);
  MovieWriter& Remove2(uint16_t depth);
  // DefineBitsLossless (format 5) or DefineBitsLossless2 of 0xAABBGGRR pixels.
  MovieWriter& Lossless(uint16_t id, int32_t width, int32_t height, const std::vector<uint32_t>& pixels, bool alpha);
  // DefineFont2 without glyphs and a DefineEditText of the bytes in it at (x, y).
  MovieWriter& Text(uint16_t fontId, uint16_t textId, bool shiftJis, const std::string& bytes, int32_t widthPx,
                    uint16_t heightTwips, uint32_t colorRef);

  Bytes Finish(bool compressed = false);

 private:
  Bytes bytes_;
  int frames_ = 0;
};

Bytes MatrixRecord(const Matrix& matrix);
Bytes ColorTransformRecord(const ColorTransform& transform, bool withAlpha);

}  // namespace swfplayer_test
