// PNG writing through libpng's simplified writer, all in memory.

#include <png.h>

#include <new>

#include "platform/image/ImageCodec.h"

namespace platform {
namespace {

// Each value's red, green, blue and, with alpha, its high byte as the opacity.
std::optional<std::vector<uint8_t>> WritePng(std::span<const uint32_t> pixels, int32_t width, int32_t height,
                                             bool alpha) {
  // Both factors are widened before multiplying, so the product is not computed in 32-bit int. The
  // span must match it exactly: 640 by 480 needs 307200 values, and one more or fewer gives
  // nullopt.
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
    return std::nullopt;
  }
  try {
    std::vector<uint8_t> samples;
    // A 2 by 2 picture takes 12 bytes without alpha and 16 with it.
    samples.reserve(pixels.size() * (alpha ? 4 : 3));
    for (uint32_t colour : pixels) {
      // Red sits in the lowest byte, so 0x80332211 becomes 11 22 33, followed by 80 when alpha is
      // kept.
      samples.push_back(static_cast<uint8_t>(colour & 0xFF));
      samples.push_back(static_cast<uint8_t>((colour >> 8) & 0xFF));
      samples.push_back(static_cast<uint8_t>((colour >> 16) & 0xFF));
      if (alpha) samples.push_back(static_cast<uint8_t>(colour >> 24));
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // The first call only measures.
    png_alloc_size_t size = 0;
    // A null buffer makes libpng store the needed byte count in size. The row stride of 0 means
    // tightly packed rows, which is how samples was filled.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, samples.data(), 0, nullptr)) {
      png_image_free(&image);
      return std::nullopt;
    }
    std::vector<uint8_t> file(size);
    // Here size goes in as the buffer's capacity and comes back as the bytes written, hence the
    // resize after it.
    if (!png_image_write_to_memory(&image, file.data(), &size, 0, samples.data(), 0, nullptr)) {
      png_image_free(&image);
      return std::nullopt;
    }
    file.resize(size);
    return file;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::vector<uint8_t>> EncodePng(std::span<const uint32_t> pixels, int32_t width, int32_t height) {
  return WritePng(pixels, width, height, false);
}

// The opacity is written as it stands, with no premultiplying of the colours.
std::optional<std::vector<uint8_t>> EncodePngWithAlpha(std::span<const uint32_t> pixels, int32_t width,
                                                       int32_t height) {
  return WritePng(pixels, width, height, true);
}

}  // namespace platform
