// WebP through libwebp: the picture (lossy or lossless, animated files give their first
// frame) with alpha over white, and from the container its ICCP profile and EXIF orientation.

#include <webp/decode.h>
#include <webp/demux.h>

#include <memory>
#include <new>

#include "platform/image/ImageCodec.h"
#include "platform/image/ImageCodecDetail.h"

namespace platform {
namespace {

using image_detail::Fail;

// Lets unique_ptr release the demuxer on each return path, and also if copying the payload throws.
struct DemuxDeleter {
  void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};

// The payload of the container's first chunk of this kind; empty when there is none.
std::vector<uint8_t> ChunkOf(std::span<const uint8_t> file, const char* fourcc) {
  // Only a view: the demuxer reads straight from file, which must outlive it.
  WebPData data{file.data(), file.size()};
  std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemux(&data));
  // A container that cannot be parsed looks the same to the caller as one without the chunk.
  if (!demux) return {};
  WebPChunkIterator chunk;
  std::vector<uint8_t> bytes;
  // Chunk numbers start at 1; 0 would ask for the last one.
  if (WebPDemuxGetChunk(demux.get(), fourcc, 1, &chunk)) {
    // The iterator points into the container's bytes, so the payload is copied out to outlive both
    // iterator and demuxer.
    bytes.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
    WebPDemuxReleaseChunkIterator(&chunk);
  }
  return bytes;
}

}  // namespace

// Parses the header without decoding pixels, and does not apply the size limit that DecodeWebp
// does.
std::optional<ImageSize> ReadWebpSize(std::span<const uint8_t> file) {
  int width = 0;
  int height = 0;
  if (!WebPGetInfo(file.data(), file.size(), &width, &height)) return std::nullopt;
  return ImageSize{width, height};
}

// Without an EXIF chunk, ExifOrientation receives an empty list and decides the result.
int32_t ReadWebpOrientation(std::span<const uint8_t> file) {
  return image_detail::ExifOrientation(ChunkOf(file, "EXIF"));
}

std::optional<PixelImage> DecodeWebp(std::span<const uint8_t> file, std::string* why) {
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(file.data(), file.size(), &features) != VP8_STATUS_OK) {
    Fail(why, "not a readable WebP file");
    return std::nullopt;
  }
  // Checked on the header's numbers, before they size any allocation.
  if (!image_detail::SizeAllowed(features.width, features.height)) {
    Fail(why, "the picture is too large");
    return std::nullopt;
  }
  try {
    size_t count = static_cast<size_t>(features.width) * static_cast<size_t>(features.height);
    std::vector<uint8_t> samples(count * 4);
    // The stride is four bytes a pixel with no row padding, so a picture 100 wide has rows of 400
    // bytes and the loop below can walk samples straight through.
    if (!WebPDecodeRGBAInto(file.data(), file.size(), samples.data(), samples.size(), features.width * 4)) {
      Fail(why, "the WebP picture is damaged");
      return std::nullopt;
    }
    PixelImage image;
    image.width = features.width;
    image.height = features.height;
    image.pixels.resize(count);
    const uint8_t* source = samples.data();
    for (uint32_t& pixel : image.pixels) {
      pixel = image_detail::OverWhite(source[0], source[1], source[2], source[3]);
      source += 4;
    }
    image.iccProfile = ChunkOf(file, "ICCP");
    // The orientation is passed on, not applied: the pixels stay in stored order.
    image.orientation = ReadWebpOrientation(file);
    return image;
  } catch (const std::bad_alloc&) {
    Fail(why, "not enough memory for the picture");
    return std::nullopt;
  }
}

}  // namespace platform
