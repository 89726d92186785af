#pragma once
// The characters a movie defines, as the player keeps them after reading their tags: shapes
// (fills and edges), bitmaps (JPEG or zlib pixel data, decoded when first drawn), device
// fonts, edit texts and sounds. Every reader takes a tag body from outside and gives nothing
// when the body is broken.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "frameweaver/swfplayer/SwfGeometry.h"

// Tag codes of the SWF format that the player reads.
enum SwfTagCode : uint16_t {
  SWF_SHOW_FRAME = 1,
  SWF_DEFINE_SHAPE = 2,
  SWF_FREE_CHARACTER = 3,
  SWF_PLACE_OBJECT = 4,
  SWF_REMOVE_OBJECT = 5,
  SWF_DEFINE_BITS = 6,
  SWF_JPEG_TABLES = 8,
  SWF_SET_BACKGROUND_COLOR = 9,
  SWF_DEFINE_SOUND = 14,
  SWF_START_SOUND = 15,
  SWF_DEFINE_BITS_LOSSLESS = 20,
  SWF_DEFINE_BITS_JPEG2 = 21,
  SWF_DEFINE_SHAPE2 = 22,
  SWF_PLACE_OBJECT2 = 26,
  SWF_REMOVE_OBJECT2 = 28,
  SWF_DEFINE_SHAPE3 = 32,
  SWF_DEFINE_EDIT_TEXT = 37,
  SWF_DEFINE_BITS_LOSSLESS2 = 36,
  SWF_DEFINE_FONT2 = 48,
};

enum class SwfFillKind { Solid, Bitmap };

struct SwfFillStyle {
  SwfFillKind kind = SwfFillKind::Solid;
  SwfColor color;             // solid fills (gradients: the mean of their stops)
  uint16_t bitmapId = 0;      // bitmap fills
  SwfAffine matrix;           // bitmap pixels to shape twips
  bool clipped = false;       // edge pixels run on outside the bitmap; otherwise it repeats
};

// One straight piece of an outline (curves are flattened), in shape twips, with the fill on
// each side: an index into SwfShape::fills, or -1 for none.
struct SwfEdge {
  double x0, y0, x1, y1;
  int32_t fill0, fill1;
};

struct SwfShape {
  SwfTwipsRect bounds;
  std::vector<SwfFillStyle> fills;
  std::vector<SwfEdge> edges;
};

// A bitmap as stored: the JPEG stream (with the movie's JPEGTables in front for DefineBits),
// or zlib-compressed pixels of DefineBitsLossless/2.
struct SwfBitmapSource {
  std::span<const uint8_t> tables;  // JPEGTables for DefineBits, else empty
  std::span<const uint8_t> jpeg;    // the JPEG data, else empty
  // Lossless: format 3 (colour-mapped 8 bit), 4 (15 bit), 5 (32 bit).
  int losslessFormat = 0;
  bool withAlpha = false;
  int32_t width = 0, height = 0;
  int32_t colorTableSize = 0;
  std::span<const uint8_t> zlibData;
};

struct SwfFont {
  bool shiftJis = false;
  bool bold = false, italic = false;
};

struct SwfEditText {
  SwfTwipsRect bounds;
  bool hasFont = false;
  uint16_t fontId = 0;
  uint16_t height = 240;  // twips
  SwfColor color;
  bool multiline = false;
  int align = 0;  // 0 left, 1 right, 2 centre, 3 justify
  int32_t leftMargin = 0, rightMargin = 0, indent = 0, leading = 0;
  std::string text;  // the bytes as stored
};

struct SwfSound {
  int format = 0;  // 2 = MP3, 15 = device sound
  int rateCode = 0;
  bool stereo = false;
  uint32_t sampleCount = 0;
  std::span<const uint8_t> data;
};

using SwfCharacter = std::variant<SwfShape, SwfBitmapSource, SwfFont, SwfEditText, SwfSound>;

std::optional<SwfShape> ReadDefineShape(std::span<const uint8_t> body, int shapeVersion, uint16_t& id);
std::optional<SwfBitmapSource> ReadDefineBitsJpeg(std::span<const uint8_t> body, std::span<const uint8_t> tables,
                                                  bool withTables, uint16_t& id);
std::optional<SwfBitmapSource> ReadDefineBitsLossless(std::span<const uint8_t> body, bool withAlpha, uint16_t& id);
std::optional<SwfFont> ReadDefineFont2(std::span<const uint8_t> body, uint16_t& id);
std::optional<SwfEditText> ReadDefineEditText(std::span<const uint8_t> body, uint16_t& id);
std::optional<SwfSound> ReadDefineSound(std::span<const uint8_t> body, uint16_t& id);
