/*
 * Turns the bodies of definition tags into character structs. Fields are read strictly in the
 * format's order, so even those that are not kept must be read to reach the next one. Running out
 * of data is mostly noticed through the bit reader's Ok(), tested in loops and at the end and not
 * after each field. Shapes take the most work: fill styles, line styles, then records whose fill
 * indices count from the newest style array. Bitmaps and sounds hold spans, not copies, so the
 * movie's bytes must outlive them.
 */
#include "frameweaver/swfplayer/SwfCharacters.h"

namespace {

constexpr int CURVE_PIECES = 8;
constexpr uint16_t NO_BITMAP = 0xFFFF;

// A gradient drawn as the mean of its stops.
SwfColor ReadGradientMean(SwfBitReader& bits, bool rgba, bool focal) {
  uint8_t head = bits.U8();
  // Only the low four bits are the count; the spread and interpolation modes above them do not
  // matter for a mean.
  int count = head & 0x0F;
  int sum[4] = {0, 0, 0, 0};
  for (int i = 0; i < count; ++i) {
    bits.U8();  // Ratio
    SwfColor c = rgba ? ReadRgba(bits) : ReadRgb(bits);
    sum[0] += c.r;
    sum[1] += c.g;
    sum[2] += c.b;
    sum[3] += c.a;
  }
  if (focal) bits.U16();  // FocalPoint
  SwfColor mean;
  // Each stop weighs the same whatever its ratio: reds of 255 and 0 give 255 / 2 = 127. Without
  // stops the colour stays SwfColor's default, opaque black.
  if (count > 0) {
    mean.r = static_cast<uint8_t>(sum[0] / count);
    mean.g = static_cast<uint8_t>(sum[1] / count);
    mean.b = static_cast<uint8_t>(sum[2] / count);
    mean.a = static_cast<uint8_t>(sum[3] / count);
  }
  return mean;
}

// FILLSTYLEARRAY appended to fills; false when a style is of a kind the format does not have.
bool ReadFillStyles(SwfBitReader& bits, int shapeVersion, std::vector<SwfFillStyle>& fills) {
  uint32_t count = bits.U8();
  // From version 2 on, 0xFF announces a 16-bit count; in version 1 it simply means 255 styles.
  if (count == 0xFF && shapeVersion >= 2) count = bits.U16();
  bool rgba = shapeVersion >= 3;
  for (uint32_t i = 0; i < count && bits.Ok(); ++i) {
    SwfFillStyle fill;
    uint8_t type = bits.U8();
    if (type == 0x00) {
      fill.color = rgba ? ReadRgba(bits) : ReadRgb(bits);
    } else if (type == 0x10 || type == 0x12 || type == 0x13) {
      // The gradient's matrix is read only to get past it, as a single flat colour needs no
      // placing.
      ReadMatrix(bits);
      fill.color = ReadGradientMean(bits, rgba, type == 0x13);
    } else if (type >= 0x40 && type <= 0x43) {
      fill.bitmapId = bits.U16();
      fill.matrix = ReadMatrix(bits);
      // The odd types 0x41 and 0x43 are clipped, 0x40 and 0x42 repeat.
      fill.clipped = (type & 1) != 0;
      // An identifier of 0xFFFF stands for no bitmap. The style becomes a solid one with alpha 0
      // but still takes its place in fills, so the indices of the styles after it stay right.
      fill.kind = fill.bitmapId == NO_BITMAP ? SwfFillKind::Solid : SwfFillKind::Bitmap;
      if (fill.bitmapId == NO_BITMAP) fill.color.a = 0;
    } else {
      // The size of an unknown style is not known either, so nothing after it could be found.
      return false;
    }
    fills.push_back(fill);
  }
  return bits.Ok();
}

// LINESTYLEARRAY: read past (outlines are not drawn).
void SkipLineStyles(SwfBitReader& bits, int shapeVersion) {
  uint32_t count = bits.U8();
  if (count == 0xFF && shapeVersion >= 2) count = bits.U16();
  for (uint32_t i = 0; i < count && bits.Ok(); ++i) {
    bits.U16();  // Width
    if (shapeVersion >= 3) {
      ReadRgba(bits);
    } else {
      ReadRgb(bits);
    }
  }
}

// SHAPEWITHSTYLE's records after the style arrays: the outline as straight edges with the
// fills (indices into shape.fills) on each side.
bool ReadShapeRecords(SwfBitReader& bits, int shapeVersion, SwfShape& shape) {
  int fillBits = static_cast<int>(bits.Bits(4));
  int lineBits = static_cast<int>(bits.Bits(4));
  int32_t base = 0;  // the current fill array starts here in shape.fills
  int32_t fill0 = -1, fill1 = -1;
  double x = 0, y = 0;
  auto FillIndex = [&](uint32_t index) -> int32_t {
    // The records count fills from 1 within the current array, and 0 means none. With base 3 and 5
    // fills in all, index 2 gives 3 + 2 - 1 = 4, while index 3 reaches 6, past the end, and gives
    // -1.
    if (index == 0 || base + static_cast<int32_t>(index) > static_cast<int32_t>(shape.fills.size())) return -1;
    return base + static_cast<int32_t>(index) - 1;
  };
  auto AddEdge = [&](double toX, double toY) {
    // An edge with the same fill on both sides bounds no area and is left out, which also drops
    // pure outlines (-1 on both sides). The pen still has to move, or the next edge would start in
    // the wrong place.
    if (fill0 != fill1) shape.edges.push_back({x, y, toX, toY, fill0, fill1});
    x = toX;
    y = toY;
  };
  while (bits.Ok()) {
    if (bits.Bits(1) == 0) {
      uint32_t flags = bits.Bits(5);
      if (flags == 0) return true;  // EndShapeRecord
      bool newStyles = (flags & 0x10) != 0, lineStyle = (flags & 0x08) != 0, style1 = (flags & 0x04) != 0,
           style0 = (flags & 0x02) != 0, moveTo = (flags & 0x01) != 0;
      if (moveTo) {
        int n = static_cast<int>(bits.Bits(5));
        // A move gives the new position itself, while the edge records below give distances from
        // the pen.
        x = bits.SignedBits(n);
        y = bits.SignedBits(n);
      }
      if (style0) fill0 = FillIndex(bits.Bits(fillBits));
      if (style1) fill1 = FillIndex(bits.Bits(fillBits));
      if (lineStyle) bits.Bits(lineBits);
      if (newStyles) {
        if (shapeVersion < 2) return false;
        // New styles are appended and base moves up to them, so the indices in edges stored
        // earlier stay valid. The index widths are read again because the new arrays may need
        // other ones.
        base = static_cast<int32_t>(shape.fills.size());
        if (!ReadFillStyles(bits, shapeVersion, shape.fills)) return false;
        SkipLineStyles(bits, shapeVersion);
        fillBits = static_cast<int>(bits.Bits(4));
        lineBits = static_cast<int>(bits.Bits(4));
        fill0 = fill1 = -1;
      }
    } else if (bits.Bits(1) == 1) {  // StraightEdgeRecord
      // The width is stored less two: 0 means 2 bits and 15 means 17.
      int n = static_cast<int>(bits.Bits(4)) + 2;
      double dx = 0, dy = 0;
      if (bits.Bits(1) == 1) {  // GeneralLineFlag
        dx = bits.SignedBits(n);
        dy = bits.SignedBits(n);
      } else if (bits.Bits(1) == 1) {  // VertLineFlag
        dy = bits.SignedBits(n);
      } else {
        dx = bits.SignedBits(n);
      }
      AddEdge(x + dx, y + dy);
    } else {  // CurvedEdgeRecord, flattened
      int n = static_cast<int>(bits.Bits(4)) + 2;
      // The control point is relative to the pen, but the end point is relative to the control
      // point.
      double cx = x + bits.SignedBits(n);
      double cy = y + bits.SignedBits(n);
      double ax = cx + bits.SignedBits(n);
      double ay = cy + bits.SignedBits(n);
      // AddEdge moves x and y with every piece, while the formula needs the curve's own start
      // throughout.
      double sx = x, sy = y;
      for (int i = 1; i <= CURVE_PIECES; ++i) {
        // With start 0, control 100 and end 0, piece 4 has t = 0.5 and reaches 2 * 0.5 * 0.5 * 100
        // = 50. The last piece has u = 0 and lands exactly on the end point, so the outline has no
        // gap.
        double t = static_cast<double>(i) / CURVE_PIECES, u = 1 - t;
        AddEdge(u * u * sx + 2 * u * t * cx + t * t * ax, u * u * sy + 2 * u * t * cy + t * t * ay);
      }
    }
  }
  // The data ran out before an EndShapeRecord, so the shape is refused even if edges were read.
  return false;
}

}  // namespace

std::optional<SwfShape> ReadDefineShape(std::span<const uint8_t> body, int shapeVersion, uint16_t& id) {
  SwfBitReader bits(body);
  // id is set before the rest is checked, so it only counts when a shape is returned.
  id = bits.U16();
  SwfShape shape;
  shape.bounds = ReadRect(bits);
  if (!ReadFillStyles(bits, shapeVersion, shape.fills)) return std::nullopt;
  SkipLineStyles(bits, shapeVersion);
  if (!bits.Ok() || !ReadShapeRecords(bits, shapeVersion, shape)) return std::nullopt;
  return shape;
}

std::optional<SwfBitmapSource> ReadDefineBitsJpeg(std::span<const uint8_t> body, std::span<const uint8_t> tables,
                                                  bool withTables, uint16_t& id) {
  if (body.size() < 2) return std::nullopt;
  // The identifier is little-endian: bytes 0x05 0x01 give 0x0105. A body too short for it leaves
  // id untouched.
  id = static_cast<uint16_t>(body[0] | body[1] << 8);
  SwfBitmapSource bitmap;
  if (withTables) bitmap.tables = tables;
  bitmap.jpeg = body.subspan(2);
  return bitmap;
}

std::optional<SwfBitmapSource> ReadDefineBitsLossless(std::span<const uint8_t> body, bool withAlpha, uint16_t& id) {
  SwfBitReader bits(body);
  id = bits.U16();
  SwfBitmapSource bitmap;
  bitmap.withAlpha = withAlpha;
  bitmap.losslessFormat = bits.U8();
  bitmap.width = bits.U16();
  bitmap.height = bits.U16();
  // The table's size is stored less one, so 255 means 256 colours. Only format 3 has this byte;
  // reading it for the others would eat the first byte of the zlib data.
  if (bitmap.losslessFormat == 3) bitmap.colorTableSize = bits.U8() + 1;
  bitmap.zlibData = bits.Rest();
  if (!bits.Ok() || bitmap.losslessFormat < 3 || bitmap.losslessFormat > 5) return std::nullopt;
  return bitmap;
}

std::optional<SwfFont> ReadDefineFont2(std::span<const uint8_t> body, uint16_t& id) {
  SwfBitReader bits(body);
  id = bits.U16();
  uint8_t flags = bits.U8();
  if (!bits.Ok()) return std::nullopt;
  SwfFont font;
  // These flags are all that is kept of the font; its name and glyphs are not read.
  font.shiftJis = (flags & 0x40) != 0;  // FontFlagsShiftJIS
  font.italic = (flags & 0x02) != 0;
  font.bold = (flags & 0x01) != 0;
  return font;
}

std::optional<SwfEditText> ReadDefineEditText(std::span<const uint8_t> body, uint16_t& id) {
  SwfBitReader bits(body);
  id = bits.U16();
  SwfEditText text;
  text.bounds = ReadRect(bits);
  uint8_t flags1 = bits.U8();
  uint8_t flags2 = bits.U8();
  text.multiline = (flags1 & 0x20) != 0;
  text.hasFont = (flags1 & 0x01) != 0;
  if (text.hasFont) text.fontId = bits.U16();
  if (flags2 & 0x80) bits.String();  // FontClass
  // The height follows the optional font class, which is why hasFont is tested a second time here.
  if (text.hasFont) text.height = bits.U16();
  if (flags1 & 0x04) text.color = ReadRgba(bits);
  if (flags1 & 0x02) bits.U16();  // MaxLength
  if (flags2 & 0x20) {            // HasLayout
    text.align = bits.U8();
    text.leftMargin = bits.U16();
    text.rightMargin = bits.U16();
    text.indent = bits.U16();
    text.leading = bits.S16();
  }
  bits.String();  // VariableName
  if (flags1 & 0x80) {
    auto initial = bits.String();
    text.text.assign(initial.begin(), initial.end());
  }
  if (!bits.Ok()) return std::nullopt;
  return text;
}

std::optional<SwfSound> ReadDefineSound(std::span<const uint8_t> body, uint16_t& id) {
  SwfBitReader bits(body);
  id = bits.U16();
  SwfSound sound;
  // The four fields fill exactly one byte, so the sample count starts on a byte boundary. 0x2F
  // gives format 2, rate code 3, size bit 1 and stereo 1.
  sound.format = static_cast<int>(bits.Bits(4));
  sound.rateCode = static_cast<int>(bits.Bits(2));
  bits.Bits(1);  // SoundSize
  sound.stereo = bits.Bits(1) != 0;
  sound.sampleCount = bits.U32();
  sound.data = bits.Rest();
  if (!bits.Ok()) return std::nullopt;
  return sound;
}
