// The picture decoders, one entry a format. A decoded picture must hold exactly its width
// times its height pixels, and must be the size its header states. The photo kinds go on
// through the picture loading (colour profile to sRGB, orientation) that every part uses.

#include <algorithm>
#include <optional>

#include "frameweaver/picture/PhotoLoading.h"
#include "frameweaver/picture/RasterImage.h"
#include "fuzz/FuzzReaders.h"
#include "fuzz/FuzzScratch.h"
#include "platform/image/ImageCodec.h"

namespace fuzzing {
namespace {

FuzzOutcome CheckDecoded(std::span<const uint8_t> input, const std::optional<platform::PixelImage>& image) {
  if (!image) return FuzzOutcome::Refused;
  if (image->width <= 0 || image->height <= 0 ||
      image->pixels.size() != static_cast<size_t>(image->width) * static_cast<size_t>(image->height)) {
    FuzzInvariantBroken("a decoded picture does not hold width x height pixels");
  }
  auto size = platform::ReadImageSize(input);
  if (size && (size->width != image->width || size->height != image->height)) {
    FuzzInvariantBroken("a decoded picture is not the size its header states");
  }
  return FuzzOutcome::Accepted;
}

// The picture as scenes load it: its profile converted, turned upright, still whole.
void CheckLoaded(std::span<const uint8_t> input) {
  auto photo = LoadPhoto(input);
  if (photo && photo->pixels.size() != static_cast<size_t>(photo->width) * static_cast<size_t>(photo->height)) {
    FuzzInvariantBroken("a loaded photo does not hold width x height pixels");
  }
  auto upright = ReadUprightSize(input);
  if (photo && upright && (upright->width != photo->width || upright->height != photo->height)) {
    FuzzInvariantBroken("a loaded photo is not the upright size its header states");
  }
}

}  // namespace

// The movie makers read their 24-bit frame files with a BMP reader of their own, so both
// BMP readers take the same input.
FuzzOutcome DecodeBmpFile(std::span<const uint8_t> input) {
  QuietRun quiet;
  RasterImage frame;
  frame.LoadBmp(WriteScratchInput("frame.bmp", input));
  return CheckDecoded(input, platform::DecodeBmp(input));
}

FuzzOutcome DecodeGifFile(std::span<const uint8_t> input) { return CheckDecoded(input, platform::DecodeGif(input)); }

FuzzOutcome DecodePngFile(std::span<const uint8_t> input) { return CheckDecoded(input, platform::DecodePng(input)); }

FuzzOutcome DecodeJpegFile(std::span<const uint8_t> input) {
  platform::IsCmykJpeg(input);
  CheckLoaded(input);
  // The scaled decode of big photos: at least the size asked, never more than the full one.
  // The full decode is the measure: the library also takes files the sniffer does not know
  // as JPEG (a stray byte in the first marker), which then have no header size.
  auto full = platform::DecodeJpeg(input);
  auto scaled = platform::DecodeJpegAtLeast(input, {3, 2});
  if (full && scaled &&
      (scaled->width < std::min(3, full->width) || scaled->width > full->width ||
       scaled->height < std::min(2, full->height) || scaled->height > full->height)) {
    FuzzInvariantBroken("a scaled JPEG decode is smaller than asked or larger than the picture");
  }
  return CheckDecoded(input, full);
}

FuzzOutcome DecodeHeifFile(std::span<const uint8_t> input) {
  CheckLoaded(input);
  return CheckDecoded(input, platform::DecodeHeif(input));
}

FuzzOutcome DecodeWebpFile(std::span<const uint8_t> input) {
  CheckLoaded(input);
  return CheckDecoded(input, platform::DecodeWebp(input));
}

}  // namespace fuzzing
