#pragma once
// Helpers shared by the decoders of this folder only.

#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/image/ImageCodec.h"

namespace platform::image_detail {

inline bool Fail(std::string* why, const std::string& reason) {
  if (why) *why = reason;
  return false;
}

inline bool SizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width * height <= MAX_IMAGE_PIXELS;
}

inline uint32_t Colorref(uint32_t red, uint32_t green, uint32_t blue) {
  return blue << 16 | green << 8 | red;
}

// The Orientation (1..8) of an EXIF block (a TIFF header and its directories, with or without
// the "Exif\0\0" of JPEG's APP1 before it); 1 when it has none or is damaged.
int32_t ExifOrientation(std::span<const uint8_t> exif);

// Lays a straight-alpha RGBA pixel over white, as the PNG and GIF decoders do.
inline uint32_t OverWhite(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
  auto over = [alpha](uint32_t value) { return (value * alpha + 255 * (255 - alpha) + 127) / 255; };
  return Colorref(over(red), over(green), over(blue));
}

// The 4-byte colour layouts of libjpeg-turbo that read as 0x??BBGGRR on this machine.
constexpr bool LITTLE_ENDIAN_HOST = std::endian::native == std::endian::little;

}  // namespace platform::image_detail

namespace platform {
// The size each header gives, checked as the decoder checks it, without decoding the picture.
std::optional<ImageSize> ReadJpegSize(std::span<const uint8_t> file);
std::optional<ImageSize> ReadPngSize(std::span<const uint8_t> file);
std::optional<ImageSize> ReadBmpSize(std::span<const uint8_t> file);
std::optional<ImageSize> ReadGifSize(std::span<const uint8_t> file);
std::optional<ImageSize> ReadHeifSize(std::span<const uint8_t> file);
std::optional<ImageSize> ReadWebpSize(std::span<const uint8_t> file);
int32_t ReadJpegOrientation(std::span<const uint8_t> file);
int32_t ReadWebpOrientation(std::span<const uint8_t> file);
// The ICC profile of a PNG's iCCP chunk; empty when it has none or it is damaged.
std::vector<uint8_t> ReadPngIccProfile(std::span<const uint8_t> file);
// Whether a PNG states how its samples are encoded (a gAMA or sRGB chunk).
bool PngDeclaresGamma(std::span<const uint8_t> file);
}  // namespace platform
