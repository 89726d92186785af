// The picture decoders, one entry a format. A decoded picture must hold exactly its width
// times its height pixels, and must be the size its header states.

#include <optional>

#include "frameweaver/swf/RasterImage.h"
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
  return CheckDecoded(input, platform::DecodeJpeg(input));
}

}  // namespace fuzzing
