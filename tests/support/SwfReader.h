#pragma once
// A small reader of uncompressed SWF movies for tests: the tags, the characters a slide show
// uses (JPEG bitmaps, shapes with bitmap or solid fills, edit texts), the display list at
// every ShowFrame by the format's rules, and each frame drawn into an RGB picture. A depth
// holds one character: a PlaceObject2 without the Move flag on a taken depth is ignored, as
// players do, and counted. Texts are listed, not drawn; sounds, buttons and actions are
// skipped.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace testing_support {

// The format's MATRIX: x' = a x + c y + tx, y' = b x + d y + ty (twips).
struct SwfTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

// CXFORMWITHALPHA: each of red, green, blue, alpha becomes value * mult + add, clamped.
struct SwfColourTransform {
  double mult[4] = {1, 1, 1, 1};
  int32_t add[4] = {0, 0, 0, 0};
};

struct SwfFillStyle {
  uint8_t type = 0;        // 0x00 solid; 0x40 and 0x42 repeating, 0x41 and 0x43 clipped bitmap
  uint32_t rgba = 0;       // solid colour 0xRRGGBBAA
  uint16_t bitmap = 0;
  SwfTransform matrix;     // bitmap pixels to shape twips
};

struct SwfPoint {
  double x = 0, y = 0;
};

// An outline edge with the fill styles on its two sides (1-based into the shape's fills, 0
// none). Curves come as short straight pieces.
struct SwfEdge {
  SwfPoint from, to;
  int fill0 = 0, fill1 = 0;
};

struct SwfShape {
  std::vector<SwfFillStyle> fills;
  std::vector<SwfEdge> edges;
};

struct SwfBitmap {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0x00RRGGBB, rows from the top
};

struct SwfText {
  std::string text;  // the initial text, as stored
};

struct SwfPlacement {
  uint16_t character = 0;
  SwfTransform matrix;
  SwfColourTransform colour;
};

// Depth -> the one character standing there.
using SwfDisplayList = std::map<uint16_t, SwfPlacement>;

struct SwfMovieData {
  int32_t width = 0, height = 0;  // stage, pixels
  uint32_t background = 0;        // 0x00RRGGBB
  uint16_t frameCount = 0;        // as the header says
  std::map<uint16_t, SwfShape> shapes;
  std::map<uint16_t, SwfBitmap> bitmaps;
  std::map<uint16_t, SwfText> texts;
  std::vector<SwfDisplayList> frames;  // at each ShowFrame
  int ignoredPlacements = 0;           // PlaceObject2 on a taken depth without Move
  std::vector<std::string> problems;   // what could not be read; empty for a sound movie
};

SwfMovieData ReadSwf(std::span<const uint8_t> file);

struct RgbPicture {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0x00RRGGBB, rows from the top
  uint32_t At(int32_t x, int32_t y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
};

// The frame as a player shows it: the background, then every shape of the display list in
// depth order, sampled at pixel centres, its colour transform applied and blended by alpha.
RgbPicture RenderSwfFrame(const SwfMovieData& movie, size_t frame);

}  // namespace testing_support
