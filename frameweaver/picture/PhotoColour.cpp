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

struct ToneCurveDeleter {
  void operator()(cmsToneCurve* curve) const { cmsFreeToneCurve(curve); }
};

// The curve from coded values to light of an ITU-T H.273 transfer code, as Little CMS's
// parametric type 4 (Y = (aX + b)^g above d, cX below) or a plain power; none for the curves
// of high dynamic range, which sRGB cannot hold.
std::unique_ptr<cmsToneCurve, ToneCurveDeleter> CurveOf(int32_t transfer) {
  auto parametric = [](cmsFloat64Number g, cmsFloat64Number a, cmsFloat64Number b, cmsFloat64Number c,
                       cmsFloat64Number d) {
    const cmsFloat64Number parameters[] = {g, a, b, c, d};
    return cmsBuildParametricToneCurve(nullptr, 4, parameters);
  };
  cmsToneCurve* curve = nullptr;
  switch (transfer) {
    case 1: case 6: case 14: case 15:  // BT.709, BT.601, BT.2020
      curve = parametric(1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081);
      break;
    case 2: case 13:  // unspecified, sRGB
      curve = parametric(2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045);
      break;
    case 4: curve = cmsBuildGamma(nullptr, 2.2); break;
    case 5: curve = cmsBuildGamma(nullptr, 2.8); break;
    case 8: curve = cmsBuildGamma(nullptr, 1.0); break;
    default: break;
  }
  return std::unique_ptr<cmsToneCurve, ToneCurveDeleter>(curve);
}

Profile ProfileOf(const platform::SignalledColours& colours) {
  auto curve = CurveOf(colours.transfer);
  if (!curve) return nullptr;
  const cmsCIExyY white{colours.white[0], colours.white[1], 1.0};
  const cmsCIExyYTRIPLE primaries{{colours.red[0], colours.red[1], 1.0},
                                  {colours.green[0], colours.green[1], 1.0},
                                  {colours.blue[0], colours.blue[1], 1.0}};
  cmsToneCurve* curves[3] = {curve.get(), curve.get(), curve.get()};
  return Profile(cmsCreateRGBProfile(&white, &primaries, curves));
}

// The profile the pixels are in: the embedded one, or one made from the signalled colours.
Profile SourceProfileOf(const platform::PixelImage& image) {
  if (!image.iccProfile.empty()) {
    return Profile(cmsOpenProfileFromMem(image.iccProfile.data(), static_cast<cmsUInt32Number>(image.iccProfile.size())));
  }
  if (image.signalledColours) return ProfileOf(*image.signalledColours);
  return nullptr;
}

}  // namespace

void ConvertToSrgb(platform::PixelImage& image) {
  if (image.iccProfile.empty() && !image.signalledColours) return;
  // A damaged profile is the file's fault, not something to tell the user about on stderr.
  static std::once_flag quiet;
  std::call_once(quiet, [] { cmsSetLogErrorHandler(nullptr); });
  Profile source = image.pixels.empty() ? nullptr : SourceProfileOf(image);
  image.iccProfile.clear();
  image.signalledColours.reset();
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
