#include "frameweaver/picture/PhotoColour.h"

#include <lcms2.h>

#include <bit>
#include <memory>
#include <mutex>

namespace {

struct ProfileDeleter {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
struct TransformDeleter {
  void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using Profile = std::unique_ptr<void, ProfileDeleter>;

// A pixel 0x00BBGGRR lies in memory as R, G, B and a spare byte on a little-endian machine.
constexpr cmsUInt32Number PIXEL_FORMAT = std::endian::native == std::endian::little ? TYPE_RGBA_8 : TYPE_ABGR_8;

}  // namespace

void ConvertToSrgb(platform::PixelImage& image) {
  std::vector<uint8_t> embedded = std::move(image.iccProfile);
  image.iccProfile.clear();
  if (embedded.empty() || image.pixels.empty()) return;
  // A damaged profile is the file's fault, not something to tell the user about on stderr.
  static std::once_flag quiet;
  std::call_once(quiet, [] { cmsSetLogErrorHandler(nullptr); });
  Profile source(cmsOpenProfileFromMem(embedded.data(), static_cast<cmsUInt32Number>(embedded.size())));
  if (!source || cmsGetColorSpace(source.get()) != cmsSigRgbData) return;
  Profile srgb(cmsCreate_sRGBProfile());
  if (!srgb) return;
  std::unique_ptr<void, TransformDeleter> transform(
      cmsCreateTransform(source.get(), PIXEL_FORMAT, srgb.get(), PIXEL_FORMAT, INTENT_PERCEPTUAL, 0));
  if (!transform) return;
  cmsDoTransform(transform.get(), image.pixels.data(), image.pixels.data(),
                 static_cast<cmsUInt32Number>(image.pixels.size()));
  for (uint32_t& pixel : image.pixels) pixel &= 0x00FFFFFF;
}
