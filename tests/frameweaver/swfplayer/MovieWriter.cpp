/*
 * Builds small SWF movies in memory, byte by byte. The constructor lays down the header with
 * placeholders for the file length and frame count, and the tag methods then append to the same
 * buffer through Tag, which also counts the frames. Finish works on a copy of that buffer: it adds
 * the end tag, fills in both placeholders and optionally compresses the result. Tags are stored in
 * call order, so a test decides whether a character is defined before it is placed. Bit-packed
 * records are built separately and appended as whole bytes.
 */
#include "tests/frameweaver/swfplayer/MovieWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace swfplayer_test {

namespace {

// Callers add one to this for the sign bit that Signed needs.
int Width(int64_t v) { return SwfBitWidth(v); }

// All four values share one width, which is itself stored in the first five bits. Finish relies on
// that layout to work out the record's length.
Bytes RectRecord(int32_t xMin, int32_t xMax, int32_t yMin, int32_t yMax) {
  SwfBitWriter bits;
  int n = std::max({Width(xMin), Width(xMax), Width(yMin), Width(yMax)}) + 1;
  bits.Unsigned(n, 5);
  for (int32_t v : {xMin, xMax, yMin, yMax}) bits.Signed(v, n);
  return bits.Finish();
}

void Append(Bytes& to, const Bytes& from) { to.insert(to.end(), from.begin(), from.end()); }
void LE16(Bytes& to, uint32_t v) {
  to.push_back(static_cast<uint8_t>(v));
  to.push_back(static_cast<uint8_t>(v >> 8));
}
void LE32(Bytes& to, uint32_t v) {
  LE16(to, v & 0xFFFF);
  LE16(to, v >> 16);
}

// A flag, then (when set) the bit count and two 16.16 values.
void FixedPair(SwfBitWriter& bits, double first, double second, bool present) {
  // The flag lets a pair with identity values take a single bit. The caller decides presence
  // because the identity is 1 for scales but 0 for rotations.
  bits.Flag(present);
  if (!present) return;
  // 1.0 becomes 65536, which takes 17 bits and so is written in 18 with its sign.
  int64_t a = std::llround(first * 65536), b = std::llround(second * 65536);
  int n = std::max(Width(a), Width(b)) + 1;
  bits.Unsigned(n, 5);
  bits.Signed(a, n);
  bits.Signed(b, n);
}

}  // namespace

Bytes MatrixRecord(const Matrix& m) {
  SwfBitWriter bits;
  FixedPair(bits, m.scaleX, m.scaleY, m.scaleX != 1 || m.scaleY != 1);
  FixedPair(bits, m.rotate0, m.rotate1, m.rotate0 != 0 || m.rotate1 != 0);
  // Translation has no presence flag, so its width and both values are written even when they are
  // zero.
  int n = std::max(Width(m.tx), Width(m.ty)) + 1;
  bits.Unsigned(n, 5);
  bits.Signed(m.tx, n);
  bits.Signed(m.ty, n);
  return bits.Finish();
}

Bytes ColorTransformRecord(const ColorTransform& t, bool withAlpha) {
  SwfBitWriter bits;
  bits.Flag(true);  // HasAddTerms
  bits.Flag(true);  // HasMultTerms
  int n = 1;
  // The default multiplier 256 stands for 1.0 and needs nine bits plus a sign, so n is at least 10
  // with default terms. Alpha counts towards the width even when it is not written, which costs
  // bits but does no harm.
  for (int i = 0; i < 4; ++i) n = std::max({n, Width(t.mult[i]) + 1, Width(t.add[i]) + 1});
  bits.Unsigned(n, 4);
  int channels = withAlpha ? 4 : 3;
  // The multiply terms come before the add terms, although their flags are in the opposite order.
  for (int i = 0; i < channels; ++i) bits.Signed(t.mult[i], n);
  for (int i = 0; i < channels; ++i) bits.Signed(t.add[i], n);
  return bits.Finish();
}

MovieWriter::MovieWriter(int32_t widthPx, int32_t heightPx, int version, double frameRate) {
  // The four zeros hold the place of the file length, which is known only in Finish.
  bytes_ = {'F', 'W', 'S', static_cast<uint8_t>(version), 0, 0, 0, 0};
  Append(bytes_, RectRecord(0, widthPx * 20, 0, heightPx * 20));
  // The rate is 8.8 fixed point: 12 frames per second is stored as 3072, or 0x0C00.
  LE16(bytes_, static_cast<uint32_t>(std::lround(frameRate * 256)));
  LE16(bytes_, 0);  // FrameCount, filled in by Finish
}

MovieWriter& MovieWriter::Tag(uint16_t code, const Bytes& body, bool longForm) {
  // The low six bits hold the length of a short body. The value 63 is reserved to announce a
  // 32-bit length, so a body of exactly 63 bytes already needs the long form. ShowFrame becomes
  // the two bytes 40 00.
  if (body.size() < 63 && !longForm) {
    LE16(bytes_, static_cast<uint32_t>(code << 6 | body.size()));
  } else {
    LE16(bytes_, static_cast<uint32_t>(code << 6 | 0x3F));
    LE32(bytes_, static_cast<uint32_t>(body.size()));
  }
  Append(bytes_, body);
  if (code == 1) ++frames_;
  return *this;
}

MovieWriter& MovieWriter::Background(uint32_t c) {
  // The lowest byte is red, so 0x204060 is written as 60 40 20.
  return Tag(9, {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16)});
}

MovieWriter& MovieWriter::RectangleShape(uint16_t id, int version, int32_t left, int32_t top, int32_t right,
                                         int32_t bottom, const Fill& fill) {
  Bytes body;
  LE16(body, id);
  Append(body, RectRecord(left * 20, right * 20, top * 20, bottom * 20));
  body.push_back(1);  // FillStyleCount
  body.push_back(fill.type);
  if (fill.type == 0x00) {
    // Alpha is the top byte of rgba and is written only from version 3 on; earlier versions drop
    // it.
    for (int shift = 0; shift < (version >= 3 ? 32 : 24); shift += 8) body.push_back(static_cast<uint8_t>(fill.rgba >> shift));
  } else {
    LE16(body, fill.bitmapId);
    Append(body, MatrixRecord({fill.scale, fill.scale, 0, 0, fill.tx, fill.ty}));
  }
  body.push_back(0);  // LineStyleCount
  SwfBitWriter bits;
  bits.Unsigned(1, 4);  // NumFillBits
  bits.Unsigned(0, 4);  // NumLineBits
  // Move to the top-left corner with fill style 1 on the right (FillStyle1), then clockwise.
  bits.Unsigned(0, 1);
  bits.Unsigned(0b00101, 5);  // StateFillStyle1, StateMoveTo
  int n = std::max(Width(left * 20), Width(top * 20)) + 1;
  bits.Unsigned(n, 5);
  // The move comes before the fill index, following the order of the record's fields rather than
  // that of its flags.
  bits.Signed(left * 20, n);
  bits.Signed(top * 20, n);
  bits.Unsigned(1, 1);
  const int32_t dx = (right - left) * 20, dy = (bottom - top) * 20;
  for (auto [vx, vy] : {std::pair{dx, 0}, {0, dy}, {-dx, 0}, {0, -dy}}) {
    int m = std::max(Width(vx), Width(vy)) + 1;
    bits.Unsigned(1, 1);  // TypeFlag
    bits.Unsigned(1, 1);  // StraightFlag
    // The width is stored less two. An edge 10 pixels long is 200 twips, which takes eight bits
    // and a sign, so m is 9 and 7 is written.
    bits.Unsigned(m - 2, 4);
    bits.Unsigned(1, 1);  // GeneralLineFlag
    bits.Signed(vx, m);
    bits.Signed(vy, m);
  }
  bits.Unsigned(0, 6);  // EndShapeRecord
  Append(body, bits.Finish());
  return Tag(version == 1 ? 2 : version == 2 ? 22 : 32, body, true);
}

MovieWriter& MovieWriter::Place2(uint16_t depth, int32_t character, const Matrix* matrix,
                                 const ColorTransform* transform, bool move) {
  Bytes body;
  // Each flag announces an optional field, and the fields below must follow in this order. A
  // negative character leaves out the id, which together with move changes what already stands on
  // the depth.
  uint8_t flags = (move ? 0x01 : 0) | (character >= 0 ? 0x02 : 0) | (matrix ? 0x04 : 0) | (transform ? 0x08 : 0);
  body.push_back(flags);
  LE16(body, depth);
  if (character >= 0) LE16(body, static_cast<uint32_t>(character));
  if (matrix) Append(body, MatrixRecord(*matrix));
  if (transform) Append(body, ColorTransformRecord(*transform, true));
  return Tag(26, body);
}

MovieWriter& MovieWriter::Remove2(uint16_t depth) {
  Bytes body;
  LE16(body, depth);
  return Tag(28, body);
}

MovieWriter& MovieWriter::Lossless(uint16_t id, int32_t width, int32_t height, const std::vector<uint32_t>& pixels,
                                   bool alpha) {
  Bytes raw;
  for (uint32_t p : pixels) {
    uint32_t a = alpha ? p >> 24 : 255;
    // Lossless2 colours are premultiplied by their alpha.
    auto channel = [&](int shift) { return static_cast<uint8_t>((p >> shift & 0xFF) * a / 255); };
    raw.push_back(static_cast<uint8_t>(alpha ? a : 0xFF));
    raw.push_back(channel(0));
    raw.push_back(channel(8));
    raw.push_back(channel(16));
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes packed(size);
  compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
  // compressBound gives only an upper limit; compress sets size to the bytes actually used.
  packed.resize(size);
  Bytes body;
  LE16(body, id);
  body.push_back(5);  // BitmapFormat: 32-bit ARGB
  LE16(body, static_cast<uint32_t>(width));
  LE16(body, static_cast<uint32_t>(height));
  Append(body, packed);
  return Tag(alpha ? 36 : 20, body, true);
}

MovieWriter& MovieWriter::Text(uint16_t fontId, uint16_t textId, bool shiftJis, const std::string& text,
                               int32_t widthPx, uint16_t heightTwips, uint32_t colorRef) {
  Bytes font;
  LE16(font, fontId);
  font.push_back(shiftJis ? 0x40 : 0x10);  // FontFlagsShiftJIS or FontFlagsANSI
  font.push_back(0);                       // LanguageCode
  font.push_back(5);
  for (char c : std::string("Arial")) font.push_back(static_cast<uint8_t>(c));
  LE16(font, 0);  // NumGlyphs
  LE16(font, 2);  // CodeTableOffset
  Tag(48, font, true);
  Bytes edit;
  LE16(edit, textId);
  Append(edit, RectRecord(0, widthPx * 20, 0, heightTwips + 80));
  edit.push_back(0xAD);  // HasText, Multiline, ReadOnly, HasTextColor, HasFont
  edit.push_back(0x10);  // NoSelect
  LE16(edit, fontId);
  LE16(edit, heightTwips);
  for (int shift = 0; shift < 24; shift += 8) edit.push_back(static_cast<uint8_t>(colorRef >> shift));
  edit.push_back(0xFF);
  edit.push_back(0);  // VariableName
  // The bytes go in unconverted, so the caller picks the encoding; the zero after them ends the
  // string.
  for (char c : text) edit.push_back(static_cast<uint8_t>(c));
  edit.push_back(0);
  return Tag(37, edit, true);
}

Bytes MovieWriter::Finish(bool compressed) {
  // Working on a copy leaves the writer open for more tags or another Finish.
  Bytes movie = bytes_;
  LE16(movie, 0);  // End
  uint32_t length = static_cast<uint32_t>(movie.size());
  for (int i = 0; i < 4; ++i) movie[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
  // FrameCount sits just before the first tag: after the 8-byte prefix, the RECT and the rate.
  size_t rectBytes = static_cast<size_t>((5 + 4 * (movie[8] >> 3) + 7) / 8);
  size_t at = 8 + rectBytes + 2;
  movie[at] = static_cast<uint8_t>(frames_);
  movie[at + 1] = static_cast<uint8_t>(frames_ >> 8);
  if (!compressed) return movie;
  uLongf size = compressBound(static_cast<uLong>(movie.size() - 8));
  Bytes packed(size);
  compress(packed.data(), &size, movie.data() + 8, static_cast<uLong>(movie.size() - 8));
  packed.resize(size);
  // The first eight bytes stay uncompressed, and their length field keeps the size of the
  // uncompressed movie.
  Bytes cws(movie.begin(), movie.begin() + 8);
  cws[0] = 'C';
  Append(cws, packed);
  return cws;
}

}  // namespace swfplayer_test
