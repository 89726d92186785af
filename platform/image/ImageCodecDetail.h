#pragma once
// Helpers shared by the decoders of this folder only.

#include <bit>
#include <cstdint>
#include <string>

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

// The 4-byte colour layouts of libjpeg-turbo that read as 0x??BBGGRR on this machine.
constexpr bool LITTLE_ENDIAN_HOST = std::endian::native == std::endian::little;

}  // namespace platform::image_detail

namespace platform {
// The size each header gives, checked as the decoder checks it, without decoding the picture.
std::optional<ImageSize> ReadJpegSize(std::span<const uint8_t> file);
std::optional<ImageSize> ReadBmpSize(std::span<const uint8_t> file);
std::optional<ImageSize> ReadGifSize(std::span<const uint8_t> file);
}  // namespace platform
