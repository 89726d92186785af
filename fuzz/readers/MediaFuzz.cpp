// The media input of the phone converter (WMV, AVI and whatever FFmpeg opens): the first
// pictures are decoded, in either picture format, and each must be the size announced.

#include "fuzz/FuzzReaders.h"
#include "fuzz/FuzzScratch.h"
#include "platform/media/MediaDecoder.h"

namespace fuzzing {
namespace {

constexpr int PICTURES_DECODED = 8;

}  // namespace

FuzzOutcome DecodeMediaFile(std::span<const uint8_t> input) {
  platform::MediaDecoder decoder;
  if (decoder.Open(WriteScratchInput("movie.media", input)) != platform::MediaOpenResult::Opened) {
    return FuzzOutcome::Refused;
  }
  // The input's own length picks the format, so that the corpus covers both.
  auto format = input.size() % 2 == 0 ? platform::PictureFormat::Yv12 : platform::PictureFormat::Rgb24BottomUp;
  decoder.SetPictureFormat(format);
  platform::DecodedPicture picture;
  for (int i = 0; i < PICTURES_DECODED; ++i) {
    platform::DecodeStatus status = decoder.Next(picture);
    if (status != platform::DecodeStatus::Picture) {
      return status == platform::DecodeStatus::End ? FuzzOutcome::Accepted : FuzzOutcome::Refused;
    }
    if (picture.bytes.size() != decoder.PictureSize()) FuzzInvariantBroken("a picture is not the size announced");
  }
  return FuzzOutcome::Accepted;
}

}  // namespace fuzzing
