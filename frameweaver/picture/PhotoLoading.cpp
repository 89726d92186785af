/*
 * Turns the bytes of a picture file into upright sRGB pixels, and holds the table of extensions
 * behind the file pickers. The two are independent: LoadPhoto goes by the content and never sees
 * an extension.
 */
#include "frameweaver/picture/PhotoLoading.h"

#include <algorithm>

#include "frameweaver/picture/PhotoColour.h"
#include "frameweaver/picture/PhotoOrientation.h"

namespace {

constexpr PictureKind PICTURE_KINDS[] = {
    {"jpg", "JPG"},   {"jpeg", "JPG"},  {"jpe", "JPG"},   {"png", "PNG"},   {"gif", "GIF"},
    {"bmp", "BMP"},   {"heic", "HEIC"}, {"heif", "HEIF"}, {"avif", "AVIF"}, {"webp", "WebP"},
};

}  // namespace

std::span<const PictureKind> PictureKinds() { return PICTURE_KINDS; }

// The match is exact, so "JPG" or ".jpg" is not found.
bool IsPictureExtension(const std::string& lowerExtension) {
  return std::any_of(std::begin(PICTURE_KINDS), std::end(PICTURE_KINDS),
                     [&](const PictureKind& kind) { return lowerExtension == kind.extension; });
}

std::string PictureFilePattern() {
  std::string pattern;
  for (const PictureKind& kind : PICTURE_KINDS) {
    if (!pattern.empty()) pattern += ';';
    pattern += std::string("*.") + kind.extension;
  }
  return pattern;
}

std::optional<platform::PixelImage> LoadPhoto(std::span<const uint8_t> file, platform::ImageSize drawnAtLeast,
                                              std::string* why) {
  std::optional<platform::PixelImage> image;
  if (platform::SniffImageFormat(file) == platform::ImageFormat::Jpeg) {
    // The decoder works on the picture as stored, so the wanted size is turned back first.
    // Swapping sides undoes itself, so UprightSize serves both ways: 800 x 600 with orientation 6
    // becomes 600 x 800.
    platform::ImageSize stored = UprightSize(drawnAtLeast, platform::ReadImageOrientation(file));
    image = platform::DecodeJpegAtLeast(file, stored, why);
  } else {
    image = platform::DecodeImage(file, why);
  }
  if (!image) return std::nullopt;
  ConvertToSrgb(*image);
  TurnUpright(*image);
  return image;
}

// Agrees with a full-size LoadPhoto: 4000 x 3000 stored with orientation 6 gives 3000 x 4000.
std::optional<platform::ImageSize> ReadUprightSize(std::span<const uint8_t> file) {
  auto size = platform::ReadImageSize(file);
  if (!size) return std::nullopt;
  return UprightSize(*size, platform::ReadImageOrientation(file));
}
