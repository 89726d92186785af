// PNG through libpng's simplified reader, which handles every bit depth, palette, interlace
// and gamma; alpha is laid over white. The iCCP profile is reported for the caller.

#include <png.h>

#include <algorithm>
#include <new>

#include "platform/image/ImageCodec.h"
#include "platform/image/ImageCodecDetail.h"

namespace platform {
namespace {

class PngReadGuard {
 public:
  explicit PngReadGuard(png_image& image) : image_(image) {}
  ~PngReadGuard() { png_image_free(&image_); }
  PngReadGuard(const PngReadGuard&) = delete;
  PngReadGuard& operator=(const PngReadGuard&) = delete;

 private:
  png_image& image_;
};

}  // namespace

std::optional<PixelImage> DecodePng(std::span<const uint8_t> file, std::string* why) {
  using image_detail::Fail;
  if (!ReadPngSize(file)) {
    Fail(why, "not a PNG picture: it does not begin with its header chunk (IHDR)");
    return std::nullopt;
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  PngReadGuard guard(png);
  if (!png_image_begin_read_from_memory(&png, file.data(), file.size())) {
    Fail(why, png.message);
    return std::nullopt;
  }
  if (!image_detail::SizeAllowed(png.width, png.height)) {
    Fail(why, "the picture is too large");
    return std::nullopt;
  }
  // A 16-bit file that does not say how its samples are encoded is taken as it stands (the
  // library would treat it as linear light and brighten its dark tones) and reduced to 8
  // bits here, alpha laid over white. One that states its gamma, as most writers do, is
  // left to the library, which brings it to sRGB by that gamma.
  bool deep = (png.format & PNG_FORMAT_FLAG_LINEAR) != 0 && !PngDeclaresGamma(file);
  png.format = deep ? PNG_FORMAT_LINEAR_RGB_ALPHA : PNG_FORMAT_RGB;
  try {
    std::vector<uint8_t> samples(PNG_IMAGE_SIZE(png));
    png_color white{255, 255, 255};
    if (!png_image_finish_read(&png, deep ? nullptr : &white, samples.data(), 0, nullptr)) {
      Fail(why, png.message);
      return std::nullopt;
    }
    PixelImage image;
    image.width = static_cast<int32_t>(png.width);
    image.height = static_cast<int32_t>(png.height);
    image.pixels.resize(static_cast<size_t>(png.width) * png.height);
    if (deep) {
      const auto* source = reinterpret_cast<const uint16_t*>(samples.data());
      auto over = [](uint32_t value, uint32_t alpha) {
        uint32_t composed = (value * alpha + 65535 * (65535 - alpha)) / 65535;
        return std::min<uint32_t>((composed + 128) >> 8, 255);
      };
      for (uint32_t& pixel : image.pixels) {
        uint32_t alpha = source[3];
        pixel = image_detail::Colorref(over(source[0], alpha), over(source[1], alpha), over(source[2], alpha));
        source += 4;
      }
    } else {
      const uint8_t* source = samples.data();
      for (uint32_t& pixel : image.pixels) {
        pixel = image_detail::Colorref(source[0], source[1], source[2]);
        source += 3;
      }
    }
    image.iccProfile = ReadPngIccProfile(file);
    return image;
  } catch (const std::bad_alloc&) {
    Fail(why, "not enough memory for the picture");
    return std::nullopt;
  }
}

}  // namespace platform
