#include "platform/image/ImageCodec.h"

#include "common/ByteReader.h"
#include "platform/image/ImageCodecDetail.h"

namespace platform {

ImageFormat SniffImageFormat(std::span<const uint8_t> file) {
  auto starts = [&](std::initializer_list<uint8_t> signature) {
    if (file.size() < signature.size()) return false;
    size_t i = 0;
    for (uint8_t byte : signature) {
      if (file[i++] != byte) return false;
    }
    return true;
  };
  if (starts({0xFF, 0xD8, 0xFF})) return ImageFormat::Jpeg;
  if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return ImageFormat::Png;
  if (starts({'G', 'I', 'F', '8'})) return ImageFormat::Gif;
  if (starts({'B', 'M'})) return ImageFormat::Bmp;
  return ImageFormat::Unknown;
}

std::optional<PixelImage> DecodeImage(std::span<const uint8_t> file, std::string* why) {
  switch (SniffImageFormat(file)) {
    case ImageFormat::Jpeg:
      return DecodeJpeg(file, why);
    case ImageFormat::Png:
      return DecodePng(file, why);
    case ImageFormat::Gif:
      return DecodeGif(file, why);
    case ImageFormat::Bmp:
      return DecodeBmp(file, why);
    case ImageFormat::Unknown:
      break;
  }
  image_detail::Fail(why, "not a picture file (JPEG, PNG, GIF or BMP)");
  return std::nullopt;
}

std::optional<ImageSize> ReadImageSize(std::span<const uint8_t> file) {
  ByteReader reader(file);
  switch (SniffImageFormat(file)) {
    case ImageFormat::Jpeg:
      return ReadJpegSize(file);
    case ImageFormat::Png: {
      reader.Skip(16);  // signature, IHDR length and type
      ImageSize size{static_cast<int32_t>(reader.BE32()), static_cast<int32_t>(reader.BE32())};
      if (!reader.Ok() || size.width <= 0 || size.height <= 0) return std::nullopt;
      return size;
    }
    case ImageFormat::Gif:
    case ImageFormat::Bmp:
      // Both need a look past the first header (the GIF's first image, the BMP's layout).
      if (auto image = DecodeImage(file)) return ImageSize{image->width, image->height};
      return std::nullopt;
    case ImageFormat::Unknown:
      break;
  }
  return std::nullopt;
}

}  // namespace platform
