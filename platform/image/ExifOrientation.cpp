// The Orientation tag (0x0112) of an EXIF block: a TIFF header and its first directory.

#include <cstring>

#include "common/ByteReader.h"
#include "platform/image/ImageCodecDetail.h"

namespace platform::image_detail {

namespace {

constexpr uint16_t ORIENTATION_TAG = 0x0112;
constexpr uint16_t SHORT_TYPE = 3;

}  // namespace

int32_t ExifOrientation(std::span<const uint8_t> exif) {
  // JPEG's APP1 and some WebP files put "Exif\0\0" before the TIFF header.
  if (exif.size() >= 6 && std::memcmp(exif.data(), "Exif\0\0", 6) == 0) exif = exif.subspan(6);
  if (exif.size() < 8) return 1;
  bool bigEndian;
  if (exif[0] == 'I' && exif[1] == 'I') {
    bigEndian = false;
  } else if (exif[0] == 'M' && exif[1] == 'M') {
    bigEndian = true;
  } else {
    return 1;
  }
  ByteReader reader(exif);
  auto u16 = [&] { return bigEndian ? reader.BE16() : reader.LE16(); };
  auto u32 = [&] { return bigEndian ? reader.BE32() : reader.LE32(); };
  reader.Skip(2);
  if (u16() != 42) return 1;
  uint32_t directory = u32();
  if (!reader.Ok() || directory < 8 || directory >= exif.size()) return 1;
  reader = ByteReader(exif.subspan(directory));
  uint16_t entries = u16();
  for (uint16_t i = 0; i < entries && reader.Ok(); ++i) {
    uint16_t tag = u16();
    uint16_t type = u16();
    uint32_t count = u32();
    uint16_t value = u16();  // a single SHORT sits at the start of the value field
    reader.Skip(2);
    if (!reader.Ok()) return 1;
    if (tag == ORIENTATION_TAG) {
      return type == SHORT_TYPE && count == 1 && value >= 1 && value <= 8 ? value : 1;
    }
  }
  return 1;
}

}  // namespace platform::image_detail
