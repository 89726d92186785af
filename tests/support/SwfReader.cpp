/*
 * Parses an uncompressed SWF into a SwfMovieData: the stage size, the shapes, bitmaps and texts by
 * id, and a copy of the display list for each ShowFrame tag. ReadSwf checks the header, walks the
 * tags in file order and hands definitions and placements to helpers, which read whole bytes with
 * ByteReader and packed fields with SwfBitReader. A character must be defined before a tag places
 * it. Faults found in the file are gathered as text in movie.problems, and reading goes on where
 * it can.
 */
#include "tests/support/SwfReader.h"

#include "common/ByteReader.h"
#include "platform/image/ImageCodec.h"
#include "tests/support/SwfBitReader.h"

namespace testing_support {
namespace {

enum : uint16_t {
  TAG_END = 0, TAG_SHOW_FRAME = 1, TAG_DEFINE_SHAPE = 2, TAG_PLACE_OBJECT = 4, TAG_REMOVE_OBJECT = 5,
  TAG_SET_BACKGROUND_COLOR = 9, TAG_DEFINE_BITS_JPEG2 = 21, TAG_DEFINE_SHAPE2 = 22, TAG_PLACE_OBJECT2 = 26,
  TAG_REMOVE_OBJECT2 = 28, TAG_DEFINE_SHAPE3 = 32, TAG_DEFINE_EDIT_TEXT = 37,
};

// Straight pieces per quadratic curve; more of them follow the curve more closely but give the
// shape more edges.
constexpr int CURVE_PIECES = 8;

struct Rect {
  int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

// The first five bits give the width of the four signed fields that follow. Align at the end
// matters, as the next record starts on a byte boundary.
Rect ReadRect(SwfBitReader& bits) {
  int n = int(bits.Unsigned(5));
  Rect r;
  r.xMin = bits.Signed(n);
  r.xMax = bits.Signed(n);
  r.yMin = bits.Signed(n);
  r.yMax = bits.Signed(n);
  bits.Align();
  return r;
}

// Scale and rotation are optional and keep the defaults of SwfTransform when their flag is clear.
// The translation has no flag; a width of 0 makes it zero.
SwfTransform ReadMatrix(SwfBitReader& bits) {
  SwfTransform m;
  if (bits.Unsigned(1)) {  // HasScale
    int n = int(bits.Unsigned(5));
    m.a = bits.Fixed(n);
    m.d = bits.Fixed(n);
  }
  if (bits.Unsigned(1)) {  // HasRotate
    int n = int(bits.Unsigned(5));
    m.b = bits.Fixed(n);
    m.c = bits.Fixed(n);
  }
  int n = int(bits.Unsigned(5));  // NTranslateBits
  m.tx = bits.Signed(n);
  m.ty = bits.Signed(n);
  bits.Align();
  return m;
}

// The add flag comes first in the bits, but the multipliers come before the added terms.
// Multipliers are in 256ths, so a stored 128 gives 0.5.
SwfColourTransform ReadColourTransform(SwfBitReader& bits, bool withAlpha) {
  SwfColourTransform cx;
  bool hasAdd = bits.Unsigned(1) == 1;
  bool hasMult = bits.Unsigned(1) == 1;
  int n = int(bits.Unsigned(4));
  int terms = withAlpha ? 4 : 3;
  if (hasMult) {
    for (int i = 0; i < terms; ++i) cx.mult[i] = bits.Signed(n) / 256.0;
  }
  if (hasAdd) {
    for (int i = 0; i < terms; ++i) cx.add[i] = bits.Signed(n);
  }
  bits.Align();
  return cx;
}

// Reads shape tags: the styles, then the records, with the pen and the current styles.
class ShapeParser {
 public:
  // The offset at is in bytes from the start of the tag body and points just behind the shape's
  // bounds, where the styles begin.
  ShapeParser(std::span<const uint8_t> body, size_t at, uint16_t code, SwfMovieData& movie)
      : body_(body), bits_(body, at), code_(code), movie_(movie) {}

  // Walks the records until the end record, keeping the pen and the two current fills between
  // them. Both returns move shape_ out, so a parser serves for a single call.
  SwfShape Parse() {
    ReadStyles();
    int fillBits = int(bits_.Unsigned(4));
    int lineBits = int(bits_.Unsigned(4));
    SwfPoint pen;
    int fill0 = 0, fill1 = 0;
    while (!bits_.Overrun()) {
      if (bits_.Unsigned(1) == 0) {  // StyleChangeRecord or EndShapeRecord
        uint32_t flags = bits_.Unsigned(5);
        // A style change with no flag set is the end record.
        if (flags == 0) return std::move(shape_);
        if (flags & 0x01) {  // StateMoveTo
          int n = int(bits_.Unsigned(5));
          pen.x = bits_.Signed(n);
          pen.y = bits_.Signed(n);
        }
        // The fields have no labels, so they must be read in this order: move, fill 0, fill 1,
        // line, new styles.
        if (flags & 0x02) fill0 = StyleIndex(bits_.Unsigned(fillBits));
        if (flags & 0x04) fill1 = StyleIndex(bits_.Unsigned(fillBits));
        // Line styles are not kept, but the index must be consumed to stay in step with the
        // records.
        if (flags & 0x08) bits_.Unsigned(lineBits);
        if (flags & 0x10) {  // StateNewStyles
          // New style tables start on a byte boundary and bring their own index widths, which
          // replace the old ones.
          bits_.Align();
          ReadStyles();
          fillBits = int(bits_.Unsigned(4));
          lineBits = int(bits_.Unsigned(4));
        }
      } else if (bits_.Unsigned(1) == 1) {  // StraightEdgeRecord
        // The stored width is two less than the real one: a stored 5 means fields of 7 bits.
        int n = int(bits_.Unsigned(4)) + 2;
        SwfPoint to = pen;
        if (bits_.Unsigned(1)) {  // GeneralLineFlag
          to.x += bits_.Signed(n);
          to.y += bits_.Signed(n);
        } else if (bits_.Unsigned(1)) {  // VertLineFlag
          to.y += bits_.Signed(n);
        } else {
          to.x += bits_.Signed(n);
        }
        // An edge keeps the styles of both its sides, as they stand when it is read.
        shape_.edges.push_back({pen, to, fill0, fill1});
        pen = to;
      } else {  // CurvedEdgeRecord, as straight pieces
        int n = int(bits_.Unsigned(4)) + 2;
        // Braces evaluate their items from left to right, so the x offset is read before y. The
        // control point is relative to the pen, the anchor to the control point.
        SwfPoint control{pen.x + bits_.Signed(n), pen.y + bits_.Signed(n)};
        SwfPoint anchor{control.x + bits_.Signed(n), control.y + bits_.Signed(n)};
        SwfPoint from = pen;
        for (int i = 1; i <= CURVE_PIECES; ++i) {
          double t = double(i) / CURVE_PIECES, u = 1 - t;
          // A point on the quadratic Bézier curve. The last step has t = 1 and u = 0, so the pen
          // lands exactly on the anchor and rounding does not carry into the next edge.
          SwfPoint at{u * u * from.x + 2 * u * t * control.x + t * t * anchor.x,
                      u * u * from.y + 2 * u * t * control.y + t * t * anchor.y};
          shape_.edges.push_back({pen, at, fill0, fill1});
          pen = at;
        }
      }
    }
    movie_.problems.push_back("shape records run past the tag");
    return std::move(shape_);
  }

 private:
  // Turns an index into the current table into a 1-based index into shape_.fills, with 0 for no
  // fill. After a table of 3 fills, index 2 of the next one becomes 5.
  int StyleIndex(uint32_t index) const { return index == 0 ? 0 : int(index) + base_; }

  // A count byte of 0xFF announces a two-byte count, except in DefineShape, where it stands for
  // 255 itself.
  size_t Count() {
    size_t count = bits_.Unsigned(8);
    if (count == 0xFF && code_ != TAG_DEFINE_SHAPE) count = bits_.Unsigned(8) | bits_.Unsigned(8) << 8;
    return count;
  }

  // DefineShape3 alone stores an alpha byte; the other shape tags get opaque colours.
  uint32_t Colour() {
    uint32_t rgb = bits_.Unsigned(24);
    uint32_t alpha = code_ == TAG_DEFINE_SHAPE3 ? bits_.Unsigned(8) : 0xFF;
    return rgb << 8 | alpha;
  }

  void ReadStyles() {
    // Taken before the new fills are appended, so that edges already stored keep pointing at their
    // own styles.
    base_ = int(shape_.fills.size());
    size_t fills = Count();
    for (size_t i = 0; i < fills; ++i) {
      SwfFillStyle fill;
      fill.type = uint8_t(bits_.Unsigned(8));
      if (fill.type == 0x00) {
        fill.rgba = Colour();
      } else if (fill.type >= 0x40 && fill.type <= 0x43) {
        fill.bitmap = uint16_t(bits_.Unsigned(8) | bits_.Unsigned(8) << 8);
        fill.matrix = ReadMatrix(bits_);
      } else {
        movie_.problems.push_back("fill style " + std::to_string(fill.type) + " is not read");
      }
      // Pushed even when its type is not read, so that the styles after it keep their numbers.
      shape_.fills.push_back(fill);
    }
    size_t lines = Count();
    for (size_t i = 0; i < lines; ++i) {
      // Line styles are read just to reach the index widths behind them.
      bits_.Unsigned(16);  // Width
      Colour();
    }
  }

  std::span<const uint8_t> body_;
  SwfBitReader bits_;
  uint16_t code_;
  SwfMovieData& movie_;
  SwfShape shape_;
  int base_ = 0;
};

bool Defined(const SwfMovieData& movie, uint16_t id) {
  return movie.shapes.count(id) || movie.bitmaps.count(id) || movie.texts.count(id);
}

void DefineShape(std::span<const uint8_t> body, uint16_t code, SwfMovieData& movie) {
  ByteReader in(body);
  uint16_t id = in.LE16();
  SwfBitReader bits(body, 2);
  // Read for its length, which varies with the field width; the values are not used.
  ReadRect(bits);  // ShapeBounds
  movie.shapes[id] = ShapeParser(body, bits.BytePosition(), code, movie).Parse();
}

void DefineBitsJpeg2(std::span<const uint8_t> body, SwfMovieData& movie) {
  ByteReader in(body);
  uint16_t id = in.LE16();
  std::span<const uint8_t> data = body.subspan(2);
  // Older writers put an empty table (an end marker and a start marker) ahead of the image.
  if (data.size() >= 4 && data[0] == 0xFF && data[1] == 0xD9 && data[2] == 0xFF && data[3] == 0xD8) {
    data = data.subspan(4);
  }
  std::string why;
  auto image = platform::DecodeJpeg(data, &why);
  if (!image) {
    movie.problems.push_back("bitmap " + std::to_string(id) + " does not decode: " + why);
    return;
  }
  SwfBitmap bitmap{image->width, image->height, {}};
  bitmap.rgb.reserve(image->pixels.size());
  // Swaps red and blue, from 0x00BBGGRR to 0x00RRGGBB: 0x112233 becomes 0x332211.
  for (uint32_t bgr : image->pixels) bitmap.rgb.push_back((bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF));
  movie.bitmaps[id] = std::move(bitmap);
}

void DefineEditText(std::span<const uint8_t> body, SwfMovieData& movie) {
  ByteReader in(body);
  uint16_t id = in.LE16();
  SwfBitReader bits(body, 2);
  ReadRect(bits);
  ByteReader rest(body.subspan(bits.BytePosition()));
  uint8_t flags1 = rest.U8();
  uint8_t flags2 = rest.U8();
  // The optional fields follow in the order of these lines, which is not the order of the flag
  // bits: the colour (0x04) precedes the length limit (0x02).
  if (flags1 & 0x01) rest.Skip(4);           // FontID, FontHeight
  if (flags1 & 0x04) rest.Skip(4);           // TextColor
  if (flags1 & 0x02) rest.Skip(2);           // MaxLength
  if (flags2 & 0x20) rest.Skip(9);           // Align, margins, indent, leading
  // The Ok() test ends the loop when the name has no closing zero before the tag ends.
  while (rest.Ok() && rest.U8() != 0) {}     // VariableName
  std::string text;
  if (flags1 & 0x80) {                       // HasText
    for (uint8_t c = rest.U8(); rest.Ok() && c != 0; c = rest.U8()) text.push_back(char(c));
  }
  if (!rest.Ok()) movie.problems.push_back("edit text " + std::to_string(id) + " runs past its tag");
  // Stored even after an overrun, so a later placement of this id still finds it defined.
  movie.texts[id] = {text};
}

// PlaceObject2 by the display-list rules: a new character goes only onto a free depth; Move
// changes (or, with a character, replaces) what stands there.
void PlaceObject2(std::span<const uint8_t> body, SwfMovieData& movie, SwfDisplayList& list) {
  ByteReader in(body);
  uint8_t flags = in.U8();
  uint16_t depth = in.LE16();
  bool move = flags & 0x01;
  bool hasCharacter = flags & 0x02;
  uint16_t character = hasCharacter ? in.LE16() : 0;
  // The bit fields start where the byte fields stop: at byte 5 with a character id, at byte 3
  // without one.
  SwfBitReader bits(body, in.Position());
  SwfTransform matrix;
  SwfColourTransform colour;
  if (flags & 0x04) matrix = ReadMatrix(bits);
  if (flags & 0x08) colour = ReadColourTransform(bits, true);
  // Checked before the list is touched, so a cut-off tag changes nothing on the stage.
  if (bits.Overrun() || !in.Ok()) {
    movie.problems.push_back("PlaceObject2 runs past its tag");
    return;
  }
  if (hasCharacter && !Defined(movie, character)) {
    movie.problems.push_back("character " + std::to_string(character) + " placed before it is defined");
    return;
  }
  auto at = list.find(depth);
  if (!move) {
    if (!hasCharacter) {
      movie.problems.push_back("PlaceObject2 with neither a character nor Move");
    } else if (at != list.end()) {
      // The depth is taken, so what stands there stays; this is counted apart from the problems.
      ++movie.ignoredPlacements;
    } else {
      list[depth] = {character, matrix, colour};
    }
    return;
  }
  if (at == list.end()) return;  // nothing to move
  // Parts whose flag is clear keep their earlier values, so a Move with just a matrix leaves
  // character and colour alone.
  if (hasCharacter) at->second.character = character;
  if (flags & 0x04) at->second.matrix = matrix;
  if (flags & 0x08) at->second.colour = colour;
}

void PlaceObject(std::span<const uint8_t> body, SwfMovieData& movie, SwfDisplayList& list) {
  ByteReader in(body);
  uint16_t character = in.LE16();
  uint16_t depth = in.LE16();
  SwfBitReader bits(body, 4);
  SwfPlacement placement{character, ReadMatrix(bits), {}};
  // The colour transform is optional here and has no flag: bytes left after the matrix mean that
  // it is there. It carries no alpha terms.
  if (bits.BytePosition() < body.size()) placement.colour = ReadColourTransform(bits, false);
  if (!Defined(movie, character)) {
    movie.problems.push_back("character " + std::to_string(character) + " placed before it is defined");
  } else if (list.count(depth)) {
    ++movie.ignoredPlacements;
  } else {
    list[depth] = placement;
  }
}

}  // namespace

SwfMovieData ReadSwf(std::span<const uint8_t> file) {
  SwfMovieData movie;
  ByteReader header(file);
  auto signature = header.Bytes(3);
  uint8_t version = header.U8();
  uint32_t fileLength = header.LE32();
  if (!header.Ok() || signature[0] != 'F' || signature[1] != 'W' || signature[2] != 'S') {
    movie.problems.push_back("not an uncompressed SWF");
    return movie;
  }
  if (version < 1) movie.problems.push_back("version 0");
  if (fileLength != file.size()) movie.problems.push_back("FileLength differs from the file's size");
  SwfBitReader bits(file, 8);
  Rect stage = ReadRect(bits);
  // The stage is given in twips, 20 to a pixel: a span of 11000 makes 550 pixels.
  movie.width = (stage.xMax - stage.xMin) / 20;
  movie.height = (stage.yMax - stage.yMin) / 20;
  ByteReader in(file);
  in.Skip(bits.BytePosition());
  in.LE16();  // FrameRate
  movie.frameCount = in.LE16();

  SwfDisplayList list;
  bool ended = false;
  while (!ended && in.Ok() && !in.AtEnd()) {
    uint16_t codeAndLength = in.LE16();
    // The upper ten bits are the code and the lower six the length: 0x0243 is tag 9 with 3 bytes.
    // A length of 0x3F means that the real one follows in 32 bits.
    uint16_t code = codeAndLength >> 6;
    uint32_t length = codeAndLength & 0x3F;
    if (length == 0x3F) length = in.LE32();
    std::span<const uint8_t> body = in.Bytes(length);
    if (!in.Ok()) {
      movie.problems.push_back("tag " + std::to_string(code) + " runs past the end of the file");
      break;
    }
    switch (code) {
      case TAG_END: ended = true; break;
      // Stores a copy, so later placements and removals leave the frames already shown as they
      // were.
      case TAG_SHOW_FRAME: movie.frames.push_back(list); break;
      case TAG_SET_BACKGROUND_COLOR:
        if (body.size() >= 3) movie.background = uint32_t(body[0]) << 16 | body[1] << 8 | body[2];
        break;
      case TAG_DEFINE_SHAPE:
      case TAG_DEFINE_SHAPE2:
      case TAG_DEFINE_SHAPE3: DefineShape(body, code, movie); break;
      case TAG_DEFINE_BITS_JPEG2: DefineBitsJpeg2(body, movie); break;
      case TAG_DEFINE_EDIT_TEXT: DefineEditText(body, movie); break;
      case TAG_PLACE_OBJECT: PlaceObject(body, movie, list); break;
      case TAG_PLACE_OBJECT2: PlaceObject2(body, movie, list); break;
      case TAG_REMOVE_OBJECT:
        // The character id comes first in this tag, so the depth is in bytes 2 and 3;
        // RemoveObject2 has the depth alone.
        if (body.size() >= 4) list.erase(uint16_t(body[2] | body[3] << 8));
        break;
      case TAG_REMOVE_OBJECT2:
        if (body.size() >= 2) list.erase(uint16_t(body[0] | body[1] << 8));
        break;
      default: break;  // fonts, sounds and the rest are not shown
    }
  }
  if (!ended) movie.problems.push_back("no End tag");
  if (ended && !in.AtEnd()) movie.problems.push_back("bytes after the End tag");
  if (movie.frames.size() != movie.frameCount) movie.problems.push_back("FrameCount differs from the ShowFrame tags");
  return movie;
}

}  // namespace testing_support
