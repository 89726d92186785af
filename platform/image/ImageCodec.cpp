/*
 * Picks the codec for a file image held in memory. DecodeImage, ReadImageSize and
 * ReadImageOrientation each call SniffImageFormat first and hand the whole span to the function
 * for that format, so the three agree on what a file is. No state is kept between calls, and they
 * can be called in any order.
 */
#include "platform/image/ImageCodec.h"

#include <cstring>

#include "platform/image/ImageCodecDetail.h"

namespace platform {
namespace {

// An ISO base media file whose "ftyp" box names a HEIF still-picture brand: HEIC, AVIF or the
// general image brands.
bool IsHeifBrand(std::span<const uint8_t> file) {
  // Bytes 4 to 7 hold the box type and 8 to 11 the major brand, so 12 bytes keep both compares
  // inside the span. The compatible brands that follow are not looked at: a file with major brand
  // "isom" that lists "heic" later is not matched.
  if (file.size() < 12 || std::memcmp(file.data() + 4, "ftyp", 4) != 0) return false;
  static constexpr const char* BRANDS[] = {"heic", "heix", "heim", "heis", "hevc", "hevx",
                                           "mif1", "msf1", "avif", "avis"};
  for (const char* brand : BRANDS) {
    if (std::memcmp(file.data() + 8, brand, 4) == 0) return true;
  }
  return false;
}

}  // namespace

ImageFormat SniffImageFormat(std::span<const uint8_t> file) {
  auto starts = [&](std::initializer_list<uint8_t> signature) {
    // Keeps the indexing below in range; an empty file matches no signature and ends as Unknown.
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
  if (IsHeifBrand(file)) return ImageFormat::Heif;
  // RIFF also holds WAV and AVI, so the form type at byte 8 decides; bytes 4 to 7 are a length and
  // are skipped.
  if (file.size() >= 12 && std::memcmp(file.data(), "RIFF", 4) == 0 && std::memcmp(file.data() + 8, "WEBP", 4) == 0) {
    return ImageFormat::Webp;
  }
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
    case ImageFormat::Heif:
      return DecodeHeif(file, why);
    case ImageFormat::Webp:
      return DecodeWebp(file, why);
    case ImageFormat::Unknown:
      break;
  }
  image_detail::Fail(why, "not a picture file (JPEG, PNG, GIF, BMP, HEIF, AVIF or WebP)");
  return std::nullopt;
}

std::optional<ImageSize> ReadImageSize(std::span<const uint8_t> file) {
  // Stays empty for an unknown format or a failed header read. 8192 x 4096 is exactly the limit
  // and passes; 8193 x 4096 does not.
  std::optional<ImageSize> size;
  switch (SniffImageFormat(file)) {
    case ImageFormat::Jpeg:
      size = ReadJpegSize(file);
      break;
    case ImageFormat::Png:
      size = ReadPngSize(file);
      break;
    case ImageFormat::Gif:
      size = ReadGifSize(file);
      break;
    case ImageFormat::Bmp:
      size = ReadBmpSize(file);
      break;
    case ImageFormat::Heif:
      size = ReadHeifSize(file);
      break;
    case ImageFormat::Webp:
      size = ReadWebpSize(file);
      break;
    case ImageFormat::Unknown:
      break;
  }
  // A picture no decoder here would take has no usable size either.
  if (!size || !image_detail::SizeAllowed(size->width, size->height)) return std::nullopt;
  return size;
}

int32_t ReadImageOrientation(std::span<const uint8_t> file) {
  switch (SniffImageFormat(file)) {
    case ImageFormat::Jpeg:
      return ReadJpegOrientation(file);
    case ImageFormat::Webp:
      return ReadWebpOrientation(file);
    // HEIF belongs here because DecodeHeif returns pixels already turned; another value would make
    // a caller turn them twice.
    default:
      return 1;
  }
}

}  // namespace platform
