/*
 * Builds photo seeds in memory, each returned as the bytes of a whole file. Heif and Webp flatten
 * the packed pixels to R, G, B bytes and pass them to libheif or libwebp, while
 * WithExifOrientation writes its EXIF block by hand and splices it into a finished JPEG. A failed
 * encode comes back as an empty file with no message, so the caller has to test for empty.
 */
#include "fuzz/seeds/PhotoSeedFiles.h"

#include <libheif/heif.h>
#include <webp/encode.h>

#include <algorithm>
#include <memory>

#include "common/ByteWriter.h"

namespace fuzzing {
namespace {

// Red sits in the lowest byte, so 0x00332211 becomes 11 22 33.
std::vector<uint8_t> RgbBytes(const std::vector<uint32_t>& pixels) {
  std::vector<uint8_t> rgb;
  for (uint32_t pixel : pixels) {
    rgb.push_back(static_cast<uint8_t>(pixel));
    rgb.push_back(static_cast<uint8_t>(pixel >> 8));
    rgb.push_back(static_cast<uint8_t>(pixel >> 16));
  }
  return rgb;
}

// Appends, since the file may arrive in several pieces; userdata is the SeedFile that Heif gives
// to heif_context_write.
heif_error AppendBytes(heif_context*, const void* data, size_t size, void* userdata) {
  auto* file = static_cast<SeedFile*>(userdata);
  const auto* bytes = static_cast<const uint8_t*>(data);
  file->insert(file->end(), bytes, bytes + size);
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// These deleters let unique_ptr free the C objects on the early returns of Heif.
struct ContextDeleter {
  void operator()(heif_context* context) const { heif_context_free(context); }
};
struct ImageDeleter {
  void operator()(heif_image* image) const { heif_image_release(image); }
};
struct EncoderDeleter {
  void operator()(heif_encoder* encoder) const { heif_encoder_release(encoder); }
};

}  // namespace

SeedFile WithExifOrientation(const SeedFile& jpeg, uint16_t orientation, bool bigEndian) {
  // Too short to hold an SOI, as when the JPEG encoder failed: passed on as it is, so an empty
  // seed stays empty.
  if (jpeg.size() < 2) return jpeg;
  ByteWriter tiff;
  auto u16 = [&](uint16_t value) { bigEndian ? tiff.BE16(value) : tiff.LE16(value); };
  auto u32 = [&](uint32_t value) { bigEndian ? tiff.BE32(value) : tiff.LE32(value); };
  tiff.Bytes(bigEndian ? std::vector<uint8_t>{'M', 'M'} : std::vector<uint8_t>{'I', 'I'});
  u16(42);
  // Offsets count from the byte-order mark, so 2 + 2 + 4 bytes put the directory at 8.
  u32(8);            // first directory
  u16(1);            // one entry
  u16(0x0112);       // Orientation
  u16(3);            // SHORT
  u32(1);            // count
  u16(orientation);  // value, left-aligned in its 4 bytes
  u16(0);
  u32(0);            // no next directory
  std::vector<uint8_t> body = {'E', 'x', 'i', 'f', 0, 0};
  const std::vector<uint8_t>& tiffBytes = tiff.Data();
  body.insert(body.end(), tiffBytes.begin(), tiffBytes.end());
  SeedFile file(jpeg.begin(), jpeg.begin() + 2);  // SOI
  // The segment length counts its own two bytes but not the marker: 6 + 26 + 2 = 34, stored as 00
  // 22, high byte first whatever the TIFF order.
  size_t length = body.size() + 2;
  file.insert(file.end(), {0xFF, 0xE1, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
  file.insert(file.end(), body.begin(), body.end());
  file.insert(file.end(), jpeg.begin() + 2, jpeg.end());
  return file;
}

SeedFile Heif(const std::vector<uint32_t>& pixels, int32_t width, int32_t height, bool avif) {
  heif_init(nullptr);
  std::unique_ptr<heif_context, ContextDeleter> context(heif_context_alloc());
  heif_image* created = nullptr;
  if (heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &created).code !=
      heif_error_Ok) {
    return {};
  }
  std::unique_ptr<heif_image, ImageDeleter> image(created);
  if (heif_image_add_plane(created, heif_channel_interleaved, width, height, 8).code != heif_error_Ok) return {};
  int stride = 0;
  uint8_t* plane = heif_image_get_plane(created, heif_channel_interleaved, &stride);
  std::vector<uint8_t> rgb = RgbBytes(pixels);
  for (int32_t y = 0; y < height; ++y) {
    // Rows are copied one at a time because the plane's stride may be wider than width * 3.
    std::copy_n(rgb.begin() + y * width * 3, width * 3, plane + static_cast<size_t>(y) * static_cast<size_t>(stride));
  }
  heif_encoder* found = nullptr;
  if (heif_context_get_encoder_for_format(context.get(), avif ? heif_compression_AV1 : heif_compression_HEVC, &found)
          .code != heif_error_Ok) {
    return {};
  }
  std::unique_ptr<heif_encoder, EncoderDeleter> encoder(found);
  heif_encoder_set_lossy_quality(found, 60);
  if (heif_context_encode_image(context.get(), created, found, nullptr, nullptr).code != heif_error_Ok) return {};
  SeedFile file;
  heif_writer writer{1, AppendBytes};
  if (heif_context_write(context.get(), &writer, &file).code != heif_error_Ok) return {};
  return file;
}

SeedFile Webp(const std::vector<uint32_t>& pixels, int32_t width, int32_t height, bool lossless) {
  std::vector<uint8_t> rgb = RgbBytes(pixels);
  uint8_t* output = nullptr;
  size_t size = lossless ? WebPEncodeLosslessRGB(rgb.data(), width, height, width * 3, &output)
                         : WebPEncodeRGB(rgb.data(), width, height, width * 3, 70, &output);
  // A failed encode gives size 0 and a null pointer, hence an empty seed. The buffer is libwebp's
  // own and goes back through WebPFree once copied.
  SeedFile file(output, output + size);
  WebPFree(output);
  return file;
}

}  // namespace fuzzing
