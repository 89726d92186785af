// PNG writing through libpng's simplified writer, all in memory.

#include <png.h>

#include <new>

#include "platform/image/ImageCodec.h"

namespace platform {

std::optional<std::vector<uint8_t>> EncodePng(std::span<const uint32_t> pixels, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
    return std::nullopt;
  }
  try {
    std::vector<uint8_t> rgb;
    rgb.reserve(pixels.size() * 3);
    for (uint32_t colour : pixels) {
      rgb.push_back(static_cast<uint8_t>(colour & 0xFF));
      rgb.push_back(static_cast<uint8_t>((colour >> 8) & 0xFF));
      rgb.push_back(static_cast<uint8_t>((colour >> 16) & 0xFF));
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // The first call only measures.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) {
      png_image_free(&image);
      return std::nullopt;
    }
    std::vector<uint8_t> file(size);
    if (!png_image_write_to_memory(&image, file.data(), &size, 0, rgb.data(), 0, nullptr)) {
      png_image_free(&image);
      return std::nullopt;
    }
    file.resize(size);
    return file;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace platform
