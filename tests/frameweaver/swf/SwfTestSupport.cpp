/*
 * Reads finished SWF bytes back so that tests can check what a movie holds, and makes small
 * fixtures to build one from. ParseMovie walks the header and the tag list; the per-tag readers
 * then decode a tag's body from fixed offsets or through a bit reader. Only DepthOf looks at the
 * tag's code, so the caller must pass the other readers the right kind of tag. ShapeRecordsOf cuts
 * a shape's body down to the bytes EdgesOf takes. Mismatches are reported as non-fatal
 * expectations, so reading goes on after one fails.
 */
#include "tests/frameweaver/swf/SwfTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "common/FixedText.h"
#include "platform/image/ImageCodec.h"

namespace swf_test {

Movie ParseMovie(const std::vector<uint8_t>& bytes) {
  Movie movie;
  EXPECT_GE(bytes.size(), 12u);
  if (bytes.size() < 12) return movie;
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "FWS");
  EXPECT_EQ(bytes[3], 4);
  movie.fileLength = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | uint32_t(bytes[7]) << 24;
  int nbits = bytes[8] >> 3;
  // The stage rectangle is a 5-bit width and four fields of that width, padded to a whole byte:
  // with nbits 15 that is 65 bits, so 9 bytes.
  size_t rectBytes = (5 + 4 * size_t(nbits) + 7) / 8;
  size_t at = 8 + rectBytes;
  EXPECT_EQ(bytes[at], 0);
  EXPECT_EQ(bytes[at + 1], 12);  // 12 frames per second
  movie.frameCount = uint16_t(bytes[at + 2] | bytes[at + 3] << 8);
  at += 4;
  movie.headerSize = at;
  while (at + 2 <= bytes.size()) {
    size_t start = at;
    // The low six bits hold the length and the upper ten the code, so 40 00 reads as 0x0040: code
    // 1 with no body. A length of 0x3F means the real one follows in four bytes.
    uint16_t codeAndLength = uint16_t(bytes[at] | bytes[at + 1] << 8);
    at += 2;
    Tag tag;
    tag.code = codeAndLength >> 6;
    size_t length = codeAndLength & 0x3F;
    if (length == 0x3F) {
      EXPECT_LE(at + 4, bytes.size());
      if (at + 4 > bytes.size()) break;
      length = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | size_t(bytes[at + 3]) << 24;
      at += 4;
    }
    EXPECT_LE(at + length, bytes.size()) << "tag " << tag.code << " runs past the end";
    // The expectation above doesn't stop the function, so this break keeps the copy inside the
    // buffer; a tag cut short is left out of the list.
    if (at + length > bytes.size()) break;
    tag.body.assign(bytes.begin() + long(at), bytes.begin() + long(at + length));
    at += length;
    tag.whole.assign(bytes.begin() + long(start), bytes.begin() + long(at));
    movie.tags.push_back(std::move(tag));
    // The code is read from the stored tag because the local one has been moved from. Stopping
    // here lets the check below notice bytes after End.
    if (movie.tags.back().code == END) break;
  }
  EXPECT_EQ(at, bytes.size()) << "bytes after the End tag";
  EXPECT_EQ(movie.fileLength, bytes.size());
  return movie;
}

std::vector<uint8_t> Hex(const std::string& text) {
  std::istringstream in(text);
  std::vector<uint8_t> bytes;
  std::string word;
  while (in >> word) bytes.push_back(uint8_t(std::stoul(word, nullptr, 16)));
  return bytes;
}

std::vector<uint8_t> TestJpeg(int32_t width, int32_t height, uint32_t seed) {
  std::vector<uint32_t> pixels;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // Red grows from left to right and green from top to bottom, while the seed sets a flat
      // blue: seed 7 gives 280 % 256 = 24. The max keeps a picture one pixel wide or high from
      // dividing by zero.
      uint32_t red = uint32_t(x * 255 / std::max(width - 1, 1));
      uint32_t green = uint32_t(y * 255 / std::max(height - 1, 1));
      pixels.push_back((seed * 40 % 256) << 16 | green << 8 | red);
    }
  }
  return platform::EncodeJpeg(pixels, width, height, 90).value();
}

void AddScene(ProjectData& project, const std::string& picture, int32_t effect, int32_t effectMs,
              int32_t durationMs) {
  SceneData& scene = project.Scene(project.scene_count++);
  // Defaults go in first, or they could overwrite the values set below.
  SetSceneDefaults(scene);
  SetFixedText(scene.image_file, picture);
  scene.effect = effect;
  scene.effect_ms = effectMs;
  scene.duration_ms = durationMs;
  scene.fit_mode = 2;
}

std::vector<uint16_t> Codes(const Movie& movie) {
  std::vector<uint16_t> codes;
  for (const Tag& tag : movie.tags) codes.push_back(tag.code);
  return codes;
}

int Count(const Movie& movie, uint16_t code) {
  return int(std::count_if(movie.tags.begin(), movie.tags.end(), [&](const Tag& t) { return t.code == code; }));
}

uint16_t DepthOf(const Tag& tag) {
  // A PlaceObject2 body has a flags byte before its depth; a RemoveObject2 body starts with the
  // depth.
  size_t at = tag.code == PLACE2 ? 1 : 0;
  return uint16_t(tag.body[at] | tag.body[at + 1] << 8);
}

}  // namespace swf_test

namespace swf_test {
namespace {

// Skips the flags, depth and character of a PlaceObject2 and reads its matrix.
struct PlaceFields {
  uint8_t flags;
  Translation at;
  size_t afterMatrix;
};

PlaceFields ReadPlace(const Tag& place) {
  // Offset 5 is one byte of flags, two of depth and two of character, so the tag must carry a
  // character. Without a matrix, afterMatrix stays 5.
  PlaceFields fields{place.body[0], {}, 5};
  if (fields.flags & 0x04) {
    BitReader bits(place.body, 5);
    if (bits.Unsigned(1)) {
      int n = int(bits.Unsigned(5));
      // The scale isn't kept, but its two fields must be read to reach the rotation bit.
      bits.Signed(n);
      bits.Signed(n);
    }
    EXPECT_EQ(bits.Unsigned(1), 0u) << "rotation";
    int n = int(bits.Unsigned(5));
    fields.at.x = bits.Signed(n);
    fields.at.y = bits.Signed(n);
    fields.afterMatrix = bits.BytePosition();
  }
  return fields;
}

}  // namespace

int32_t AlphaOf(const Tag& place) {
  PlaceFields fields = ReadPlace(place);
  if (!(fields.flags & 0x08)) return 255;
  BitReader bits(place.body, fields.afterMatrix);
  EXPECT_EQ(bits.Unsigned(1), 1u);  // HasAddTerms
  EXPECT_EQ(bits.Unsigned(1), 0u);  // HasMultTerms
  // One width serves all four add terms; red, green and blue must be zero, and alpha comes last.
  int n = int(bits.Unsigned(4));
  EXPECT_EQ(bits.Signed(n), 0);
  EXPECT_EQ(bits.Signed(n), 0);
  EXPECT_EQ(bits.Signed(n), 0);
  return bits.Signed(n);
}

Translation TranslationOf(const Tag& place) { return ReadPlace(place).at; }

uint16_t CharacterOf(const Tag& place) { return uint16_t(place.body[3] | place.body[4] << 8); }

std::vector<Edge> EdgesOf(const std::vector<uint8_t>& records) {
  BitReader bits(records);
  EXPECT_EQ(bits.Unsigned(6), 0b000011u);  // style change: fill style 0 and move
  int moveBits = int(bits.Unsigned(5));
  bits.Signed(moveBits);
  bits.Signed(moveBits);
  EXPECT_EQ(bits.Unsigned(1), 1u);  // FillStyle0
  std::vector<Edge> edges;
  while (bits.Unsigned(1) == 1) {
    EXPECT_EQ(bits.Unsigned(1), 1u);  // straight
    // The width is stored less two, so a stored 9 means an 11-bit delta.
    int numBits = int(bits.Unsigned(4)) + 2;
    EXPECT_EQ(bits.Unsigned(1), 0u);  // not a general line
    bool vertical = bits.Unsigned(1) == 1;
    edges.push_back({vertical, numBits, bits.Signed(numBits)});
  }
  EXPECT_EQ(bits.Unsigned(5), 0u);  // the rest of the end record
  return edges;
}

}  // namespace swf_test

namespace swf_test {
namespace {

size_t RectEnd(const std::vector<uint8_t>& body, size_t at) {
  int nbits = body[at] >> 3;
  return at + (5 + 4 * size_t(nbits) + 7) / 8;
}

}  // namespace

Bounds BoundsOf(const Tag& shape) {
  BitReader bits(shape.body, 2);
  int n = int(bits.Unsigned(5));
  Bounds b{};
  b.xMin = bits.Signed(n);
  b.xMax = bits.Signed(n);
  b.yMin = bits.Signed(n);
  b.yMax = bits.Signed(n);
  return b;
}

uint16_t BitmapOf(const Tag& shape) {
  // Holds only for a bitmap fill, whose identifier follows the type byte.
  size_t at = RectEnd(shape.body, 2) + 2;  // fill count and type
  return uint16_t(shape.body[at] | shape.body[at + 1] << 8);
}

std::vector<uint8_t> ShapeRecordsOf(const Tag& shape) {
  size_t at = RectEnd(shape.body, 2);
  EXPECT_EQ(shape.body[at], 1);  // one fill style
  uint8_t type = shape.body[at + 1];
  at += 2;
  if (type == 0x40 || type == 0x41) at += 2;
  BitReader bits(shape.body, at);
  if (bits.Unsigned(1)) {
    int n = int(bits.Unsigned(5));
    // Scales are 16.16 fixed point, so this is 20.0: one bitmap pixel covers 20 twips, which is
    // one stage pixel.
    EXPECT_EQ(bits.Signed(n), 20 << 16);
    EXPECT_EQ(bits.Signed(n), 20 << 16);
  }
  bits.Unsigned(1);
  int n = int(bits.Unsigned(5));
  bits.Signed(n);
  bits.Signed(n);
  at = bits.BytePosition();
  EXPECT_EQ(shape.body[at], 0);     // no line styles
  // One bit per fill index and none per line index; EdgesOf relies on this when it reads
  // FillStyle0 as a single bit.
  EXPECT_EQ(shape.body[at + 1], 0x10);
  return std::vector<uint8_t>(shape.body.begin() + long(at + 2), shape.body.end());
}

}  // namespace swf_test
