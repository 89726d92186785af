#pragma once
// Reading back the movies the tests build: the tags in order, and small fixtures.

#include <cstdint>
#include <string>
#include <vector>

#include "frameweaver/project/ProjectData.h"
#include "tests/support/SwfBitReader.h"

namespace swf_test {

struct Tag {
  uint16_t code = 0;
  std::vector<uint8_t> body;
  std::vector<uint8_t> whole;  // header and body as written
};

struct Movie {
  uint32_t fileLength = 0;
  uint16_t frameCount = 0;
  size_t headerSize = 0;
  std::vector<Tag> tags;
};

// Parses an uncompressed SWF; fails the test when the structure is broken.
Movie ParseMovie(const std::vector<uint8_t>& bytes);

// Hex bytes "A8 05 02" as a vector.
std::vector<uint8_t> Hex(const std::string& text);

// A JPEG of a smooth picture, written by the project's encoder.
std::vector<uint8_t> TestJpeg(int32_t width, int32_t height, uint32_t seed = 0);

// A project on a stage with one scene of defaults per picture path.
void AddScene(ProjectData& project, const std::string& picture, int32_t effect, int32_t effectMs,
              int32_t durationMs);

// Tag codes, for compact expectations.
enum : uint16_t {
  END = 0, SHOW_FRAME = 1, DEFINE_SHAPE = 2, SET_BG = 9, DEFINE_SOUND = 14, START_SOUND = 15,
  BITS_JPEG2 = 21, DEFINE_SHAPE2 = 22, PLACE2 = 26, REMOVE2 = 28, EDIT_TEXT = 37, STREAM_HEAD2 = 45, FONT2 = 48,
};

std::vector<uint16_t> Codes(const Movie& movie);
int Count(const Movie& movie, uint16_t code);
// Depth of a PlaceObject2 or RemoveObject2 body.
uint16_t DepthOf(const Tag& tag);

}  // namespace swf_test

namespace swf_test {

using BitReader = testing_support::SwfBitReader;

// The alpha add term of a PlaceObject2 that has a colour transform, or 255 when it has none.
int32_t AlphaOf(const Tag& place);

// The straight edges of a rectangle's shape records: (vertical, NumBits, delta).
struct Edge {
  bool vertical;
  int numBits;
  int32_t delta;
};
std::vector<Edge> EdgesOf(const std::vector<uint8_t>& shapeRecords);

// The translation of a PlaceObject2's matrix.
struct Translation {
  int32_t x = 0, y = 0;
};
Translation TranslationOf(const Tag& place);
uint16_t CharacterOf(const Tag& place);

}  // namespace swf_test

namespace swf_test {
// The shape records of a DefineShape or DefineShape2 written by the builder, and its bounds.
std::vector<uint8_t> ShapeRecordsOf(const Tag& shape);
struct Bounds {
  int32_t xMin, xMax, yMin, yMax;
};
Bounds BoundsOf(const Tag& shape);
uint16_t BitmapOf(const Tag& shape);
}  // namespace swf_test
