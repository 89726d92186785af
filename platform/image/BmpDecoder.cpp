// BMP pictures of any common uncompressed layout, for converting them to JPEG. Every size
// and offset in the file is checked against the bytes that are there.

#include <bit>
#include <new>

#include "common/ByteReader.h"
#include "platform/image/ImageCodec.h"
#include "platform/image/ImageCodecDetail.h"

namespace platform {
namespace {

using image_detail::Fail;

// ReadLayout lets only these three compression values through, and treats the two bit-field ones
// alike.
constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint32_t BI_ALPHABITFIELDS = 6;

// One colour channel given by a bit mask, widened to 8 bits by repeating its bits (5-bit 31
// becomes 255, as every reader does it).
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int width = 0;

  // Finds where the channel sits in a pixel: mask 0x07E0 gives shift 5 and width 6. A zero mask
  // has to leave early, since countr_zero would give 32 and shifting a 32-bit value by that much
  // is undefined; its width stays 0 and Value then yields 0.
  explicit Channel(uint32_t m) : mask(m) {
    if (mask == 0) return;
    shift = std::countr_zero(mask);
    width = std::popcount(mask >> shift);
  }
  // Channels of 8 bits or more keep their top 8 bits. Narrower ones are appended to themselves
  // until at least 8 bits are filled, then the surplus is dropped: 5-bit 16 becomes 16 << 5 | 16 =
  // 528 with 10 bits filled, and 528 >> 2 = 132.
  uint32_t Value(uint32_t pixel) const {
    if (width == 0) return 0;
    uint32_t v = (pixel & mask) >> shift;
    if (width >= 8) return v >> (width - 8);
    uint32_t out = 0;
    int filled = 0;
    while (filled < 8) {
      out = out << width | v;
      filled += width;
    }
    return out >> (filled - 8);
  }
};

// Once ReadLayout has returned true, width and height are positive and stride * height bytes from
// pixelOffset on lie inside the file, so DecodeBmp indexes rows without further checks. The
// palette serves depths up to 8 bits, the masks 16 and 32.
struct BmpLayout {
  int64_t width = 0;
  int64_t height = 0;
  bool topDown = false;
  int bitCount = 0;
  uint32_t compression = BI_RGB;
  uint32_t masks[3] = {0, 0, 0};  // red, green, blue
  std::vector<uint32_t> palette;
  uint64_t pixelOffset = 0;
  uint64_t stride = 0;  // bytes of a row with its padding
};

// Fills the layout from the headers and refuses whatever DecodeBmp could not read in full. The
// checks build on each other, so their order matters: offset before the subtraction that uses it,
// sign of the height before its range, size before the stride.
bool ReadLayout(std::span<const uint8_t> file, BmpLayout& layout, std::string* why) {
  ByteReader reader(file);
  if (reader.U8() != 'B' || reader.U8() != 'M') return Fail(why, "not a BMP file");
  reader.Skip(8);  // bfSize, bfReserved1, bfReserved2
  layout.pixelOffset = reader.LE32();
  uint32_t headerSize = reader.LE32();
  uint32_t colourCount = 0;
  size_t paletteEntry = 4;
  if (headerSize == 12) {  // the old OS/2 header
    layout.width = reader.LE16();
    layout.height = reader.LE16();
    reader.Skip(2);  // planes
    layout.bitCount = reader.LE16();
    // Colour entries after this header are three bytes, without the fourth, unused byte of the
    // later format.
    paletteEntry = 3;
  } else if (headerSize >= 40 && headerSize <= 1024) {
    layout.width = reader.LE32Signed();
    layout.height = reader.LE32Signed();
    reader.Skip(2);  // biPlanes
    layout.bitCount = reader.LE16();
    layout.compression = reader.LE32();
    reader.Skip(12);  // biSizeImage, biXPelsPerMeter, biYPelsPerMeter
    colourCount = reader.LE32();
    reader.Skip(4);  // biClrImportant
    bool bitFields = layout.compression == BI_BITFIELDS || layout.compression == BI_ALPHABITFIELDS;
    // Longer headers hold the masks; after a 40-byte header they follow it.
    if (headerSize >= 52 || bitFields) {
      // With BI_RGB these values don't count: the 16 and 32-bit cases below overwrite them with
      // the standard masks.
      for (uint32_t& mask : layout.masks) mask = reader.LE32();
    }
  } else {
    return Fail(why, "the BMP header is damaged");
  }
  // One test covers all the header reads above, before sizes and offsets taken from them are
  // relied on.
  if (!reader.Ok()) return Fail(why, "the BMP file is too short");
  // The colour table follows the whole header, however long the header says it is.
  ByteReader paletteReader(file);
  if (!paletteReader.Skip(14 + uint64_t{headerSize})) return Fail(why, "the BMP header runs past the end of the file");
  // Keeps file.size() - pixelOffset further down from wrapping around to a huge unsigned number.
  if (layout.pixelOffset > file.size()) return Fail(why, "the BMP picture starts past the end of the file");
  // A negative height marks rows stored from the top down. Held in 64 bits, even the lowest 32-bit
  // value can be negated.
  if (layout.height < 0) {
    layout.topDown = true;
    layout.height = -layout.height;
  }
  if (layout.width <= 0 || layout.height <= 0) return Fail(why, "the BMP picture has no usable size");
  if (!image_detail::SizeAllowed(layout.width, layout.height)) return Fail(why, "the picture is too large");
  bool bitFields = layout.compression == BI_BITFIELDS || layout.compression == BI_ALPHABITFIELDS;
  if (layout.compression != BI_RGB && !bitFields) return Fail(why, "compressed BMP files are not supported");
  switch (layout.bitCount) {
    case 1:
    case 4:
    case 8: {
      size_t maxColours = size_t{1} << layout.bitCount;
      // A count of 0 means the full table, and a count above what the depth can index is cut to
      // it: a 4-bit picture gets 16 entries for either 0 or 300.
      size_t count = colourCount == 0 || colourCount > maxColours ? maxColours : colourCount;
      // A table cut off by the end of the file keeps the entries that are whole; indices past them
      // are drawn black by DecodeBmp.
      for (size_t i = 0; i < count && paletteReader.Remaining() >= paletteEntry; ++i) {
        std::span<const uint8_t> entry = paletteReader.Bytes(paletteEntry);
        // Entries lie in the file as blue, green, red.
        layout.palette.push_back(image_detail::Colorref(entry[2], entry[1], entry[0]));
      }
      if (layout.palette.empty()) return Fail(why, "the BMP file has no colour table");
      break;
    }
    case 16:
      // Without masks of its own a 16-bit pixel is 5-5-5, its top bit unused.
      if (!bitFields) layout.masks[0] = 0x7C00, layout.masks[1] = 0x03E0, layout.masks[2] = 0x001F;
      break;
    case 24:
      break;
    case 32:
      if (!bitFields) layout.masks[0] = 0xFF0000, layout.masks[1] = 0xFF00, layout.masks[2] = 0xFF;
      break;
    default:
      return Fail(why, "this BMP bit depth is not supported");
  }
  // Rows are padded to whole 4-byte units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
  // units, so 12 bytes of which 9 hold pixels.
  layout.stride = ((static_cast<uint64_t>(layout.width) * static_cast<uint64_t>(layout.bitCount) + 31) / 32) * 4;
  if (layout.stride * static_cast<uint64_t>(layout.height) > file.size() - layout.pixelOffset) {
    return Fail(why, "the BMP file is too short for its picture");
  }
  return true;
}

}  // namespace

// Goes through the same checks as DecodeBmp, so a file whose pixel data is cut short has no size
// here either.
std::optional<ImageSize> ReadBmpSize(std::span<const uint8_t> file) {
  BmpLayout layout;
  if (!ReadLayout(file, layout, nullptr)) return std::nullopt;
  return ImageSize{static_cast<int32_t>(layout.width), static_cast<int32_t>(layout.height)};
}

// Turns each file row into Colorref values, stored top row first whichever way the file runs. Only
// memory can still fail once the layout is accepted.
std::optional<PixelImage> DecodeBmp(std::span<const uint8_t> file, std::string* why) {
  BmpLayout layout;
  if (!ReadLayout(file, layout, why)) return std::nullopt;
  const uint64_t stride = layout.stride;
  try {
    PixelImage image;
    image.width = static_cast<int32_t>(layout.width);
    image.height = static_cast<int32_t>(layout.height);
    image.pixels.resize(static_cast<size_t>(layout.width) * static_cast<size_t>(layout.height));
    Channel red(layout.masks[0]), green(layout.masks[1]), blue(layout.masks[2]);
    for (int64_t fileRow = 0; fileRow < layout.height; ++fileRow) {
      const uint8_t* row = file.data() + layout.pixelOffset + static_cast<uint64_t>(fileRow) * stride;
      // Bottom-up files hold the last picture row first: with height 10, file row 0 goes to y = 9.
      int64_t y = layout.topDown ? fileRow : layout.height - 1 - fileRow;
      uint32_t* out = image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(layout.width);
      for (int64_t x = 0; x < layout.width; ++x) {
        uint32_t value = 0;
        switch (layout.bitCount) {
          case 1:
          case 4:
          case 8: {
            // Pixels are packed from the high bits of each byte down. At 4 bits, x = 3 starts at
            // bit 12: byte 1, shift 8 - 4 - 4 = 0, the low half; x = 2 starts at bit 8 and takes
            // the high half with shift 4.
            uint64_t bit = static_cast<uint64_t>(x) * static_cast<uint64_t>(layout.bitCount);
            unsigned index = (row[bit / 8] >> (8 - layout.bitCount - static_cast<int>(bit % 8))) &
                             ((1u << layout.bitCount) - 1);
            // The palette may be shorter than the depth allows, so the index is checked for every
            // pixel.
            value = index < layout.palette.size() ? layout.palette[index] : 0;
            break;
          }
          case 16: {
            uint32_t packed = row[x * 2] | uint32_t{row[x * 2 + 1]} << 8;
            value = image_detail::Colorref(red.Value(packed), green.Value(packed), blue.Value(packed));
            break;
          }
          case 24:
            value = image_detail::Colorref(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
            break;
          case 32: {
            const uint8_t* p = row + x * 4;
            // Put together byte by byte, so neither the machine's byte order nor the row's
            // alignment matters.
            uint32_t packed = p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
            value = image_detail::Colorref(red.Value(packed), green.Value(packed), blue.Value(packed));
            break;
          }
        }
        out[x] = value;
      }
    }
    return image;
  } catch (const std::bad_alloc&) {
    Fail(why, "not enough memory for the picture");
    return std::nullopt;
  }
}

}  // namespace platform
