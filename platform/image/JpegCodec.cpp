// JPEG through libjpeg-turbo. The library's own error handler ends the process; ours jumps
// back to the call and reports the failure instead.

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "platform/image/ImageCodec.h"
#include "platform/image/ImageCodecDetail.h"

namespace platform {
namespace {

using image_detail::Fail;

struct JpegErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool endedEarly;
};

void ExitByJump(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrorManager*>(info->err);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->jump, 1);
}

// Warnings are kept quiet; only a file that ends before its last scan counts as damaged
// (the library would fill the rest of the picture with grey).
void NoteWarning(j_common_ptr info, int level) {
  auto* errors = reinterpret_cast<JpegErrorManager*>(info->err);
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) errors->endedEarly = true;
}

void InstallErrorManager(JpegErrorManager& errors) {
  jpeg_std_error(&errors.base);
  errors.base.error_exit = ExitByJump;
  errors.base.emit_message = NoteWarning;
  errors.message[0] = 0;
  errors.endedEarly = false;
}

// What a decode needs kept outside the jump's reach: every object with a destructor lives in
// the caller, so a jump back skips nothing.
struct DecodeJob {
  std::span<const uint8_t> file;
  bool headerOnly;
  ImageSize atLeast;   // 0 x 0: full size
  PixelImage* image;
  JOCTET* icc;         // the profile the library assembled, freed by the caller
  unsigned int iccSize;
  bool tooLarge;
  bool cmyk;           // four colour components, CMYK or YCCK
  bool invertedCmyk;   // stored as Adobe's programs store it: 255 is no ink
};

// The library gives CMYK (YCCK undone) but no RGB from it: each colour is the light its ink
// and the black ink leave of white.
void CmykToColorref(std::span<uint32_t> pixels, bool inverted) {
  for (uint32_t& pixel : pixels) {
    uint8_t samples[4];
    std::memcpy(samples, &pixel, sizeof samples);  // C, M, Y, K in memory order
    uint32_t light[4];
    for (int i = 0; i < 4; ++i) light[i] = inverted ? samples[i] : 255u - samples[i];
    auto channel = [&](uint32_t c) { return (c * light[3] + 127) / 255; };
    pixel = image_detail::Colorref(channel(light[0]), channel(light[1]), channel(light[2]));
  }
}

// The largest DCT scale divisor (8, 4, 2) whose result still covers atLeast; 1 for full size.
unsigned int ScaleDivisor(JDIMENSION width, JDIMENSION height, ImageSize atLeast) {
  if (atLeast.width <= 0 && atLeast.height <= 0) return 1;
  for (unsigned int divisor : {8u, 4u, 2u}) {
    // The library rounds the scaled size up.
    int64_t scaledWidth = (int64_t{width} + divisor - 1) / divisor;
    int64_t scaledHeight = (int64_t{height} + divisor - 1) / divisor;
    if (scaledWidth >= atLeast.width && scaledHeight >= atLeast.height) return divisor;
  }
  return 1;
}

int32_t OrientationOfMarkers(const jpeg_decompress_struct* info) {
  for (jpeg_saved_marker_ptr marker = info->marker_list; marker != nullptr; marker = marker->next) {
    if (marker->marker == JPEG_APP0 + 1 && marker->data_length >= 6 && std::memcmp(marker->data, "Exif\0\0", 6) == 0) {
      return image_detail::ExifOrientation({marker->data, marker->data_length});
    }
  }
  return 1;
}

bool RunDecompress(jpeg_decompress_struct* info, JpegErrorManager* errors, DecodeJob* job) {
  if (setjmp(errors->jump)) return false;
  jpeg_create_decompress(info);
  jpeg_mem_src(info, job->file.data(), static_cast<unsigned long>(job->file.size()));
  jpeg_save_markers(info, JPEG_APP0 + 1, 0xFFFF);  // EXIF
  jpeg_save_markers(info, JPEG_APP0 + 2, 0xFFFF);  // ICC profile chunks
  jpeg_read_header(info, TRUE);
  job->image->width = static_cast<int32_t>(info->image_width);
  job->image->height = static_cast<int32_t>(info->image_height);
  job->image->orientation = OrientationOfMarkers(info);
  job->cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
  job->invertedCmyk = job->cmyk && info->saw_Adobe_marker;
  if (!jpeg_read_icc_profile(info, &job->icc, &job->iccSize)) job->iccSize = 0;
  if (job->headerOnly) return true;
  if (!image_detail::SizeAllowed(info->image_width, info->image_height)) {
    job->tooLarge = true;
    return false;
  }
  info->scale_num = 1;
  info->scale_denom = ScaleDivisor(info->image_width, info->image_height, job->atLeast);
  // Four bytes a pixel either way, so CMYK rows land in the same buffer.
  info->out_color_space = job->cmyk ? JCS_CMYK : image_detail::LITTLE_ENDIAN_HOST ? JCS_EXT_RGBX : JCS_EXT_XBGR;
  jpeg_start_decompress(info);
  job->image->width = static_cast<int32_t>(info->output_width);
  job->image->height = static_cast<int32_t>(info->output_height);
  job->image->pixels.resize(static_cast<size_t>(info->output_width) * info->output_height);
  uint32_t* first = job->image->pixels.data();
  while (info->output_scanline < info->output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(first + size_t{info->output_scanline} * info->output_width);
    jpeg_read_scanlines(info, &row, 1);
  }
  jpeg_finish_decompress(info);
  return true;
}

class DecompressGuard {
 public:
  explicit DecompressGuard(jpeg_decompress_struct& info) : info_(info) {}
  ~DecompressGuard() { jpeg_destroy_decompress(&info_); }
  DecompressGuard(const DecompressGuard&) = delete;
  DecompressGuard& operator=(const DecompressGuard&) = delete;

 private:
  jpeg_decompress_struct& info_;
};

struct DecodedJpeg {
  PixelImage image;
  bool cmyk = false;
};

class IccGuard {
 public:
  explicit IccGuard(JOCTET*& icc) : icc_(icc) {}
  ~IccGuard() { std::free(icc_); }
  IccGuard(const IccGuard&) = delete;
  IccGuard& operator=(const IccGuard&) = delete;

 private:
  JOCTET*& icc_;
};

std::optional<DecodedJpeg> Decompress(std::span<const uint8_t> file, bool headerOnly, ImageSize atLeast,
                                      std::string* why) {
  PixelImage image;
  JpegErrorManager errors;
  InstallErrorManager(errors);
  jpeg_decompress_struct info;
  std::memset(&info, 0, sizeof info);
  info.err = &errors.base;
  DecompressGuard guard(info);
  DecodeJob job{file, headerOnly, atLeast, &image, nullptr, 0, false, false, false};
  IccGuard iccGuard(job.icc);
  bool decoded = false;
  try {
    decoded = RunDecompress(&info, &errors, &job);
  } catch (const std::bad_alloc&) {
    Fail(why, "not enough memory for the picture");
    return std::nullopt;
  }
  if (!decoded) {
    Fail(why, job.tooLarge ? "the picture is too large" : errors.message);
    return std::nullopt;
  }
  if (errors.endedEarly) {
    Fail(why, "the JPEG file ends early");
    return std::nullopt;
  }
  try {
    if (job.icc != nullptr) image.iccProfile.assign(job.icc, job.icc + job.iccSize);
  } catch (const std::bad_alloc&) {
    Fail(why, "not enough memory for the picture");
    return std::nullopt;
  }
  if (job.cmyk) {
    CmykToColorref(image.pixels, job.invertedCmyk);
  } else {
    // The fourth byte of each pixel is whatever the library left there.
    for (uint32_t& pixel : image.pixels) pixel &= 0x00FFFFFF;
  }
  return DecodedJpeg{std::move(image), job.cmyk};
}

struct EncodeJob {
  std::span<const uint32_t> pixels;
  int32_t width;
  int32_t height;
  int quality;
  unsigned char* output;
  unsigned long outputSize;
};

bool RunCompress(jpeg_compress_struct* info, JpegErrorManager* errors, EncodeJob* job) {
  if (setjmp(errors->jump)) return false;
  jpeg_create_compress(info);
  jpeg_mem_dest(info, &job->output, &job->outputSize);
  info->image_width = static_cast<JDIMENSION>(job->width);
  info->image_height = static_cast<JDIMENSION>(job->height);
  info->input_components = 4;
  info->in_color_space = image_detail::LITTLE_ENDIAN_HOST ? JCS_EXT_RGBX : JCS_EXT_XBGR;
  jpeg_set_defaults(info);
  jpeg_set_quality(info, job->quality, TRUE);
  jpeg_start_compress(info, TRUE);
  // The library only reads the rows it is given.
  auto* first = const_cast<uint32_t*>(job->pixels.data());
  while (info->next_scanline < info->image_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(first + size_t{info->next_scanline} * info->image_width);
    jpeg_write_scanlines(info, &row, 1);
  }
  jpeg_finish_compress(info);
  return true;
}

class CompressGuard {
 public:
  CompressGuard(jpeg_compress_struct& info, EncodeJob& job) : info_(info), job_(job) {}
  ~CompressGuard() {
    jpeg_destroy_compress(&info_);
    std::free(job_.output);
  }
  CompressGuard(const CompressGuard&) = delete;
  CompressGuard& operator=(const CompressGuard&) = delete;

 private:
  jpeg_compress_struct& info_;
  EncodeJob& job_;
};

}  // namespace

std::optional<PixelImage> DecodeJpeg(std::span<const uint8_t> file, std::string* why) {
  return DecodeJpegAtLeast(file, ImageSize{}, why);
}

std::optional<PixelImage> DecodeJpegAtLeast(std::span<const uint8_t> file, ImageSize atLeast, std::string* why) {
  auto decoded = Decompress(file, false, atLeast, why);
  if (!decoded) return std::nullopt;
  return std::move(decoded->image);
}

std::optional<ImageSize> ReadJpegSize(std::span<const uint8_t> file) {
  auto header = Decompress(file, true, ImageSize{}, nullptr);
  if (!header) return std::nullopt;
  return ImageSize{header->image.width, header->image.height};
}

int32_t ReadJpegOrientation(std::span<const uint8_t> file) {
  auto header = Decompress(file, true, ImageSize{}, nullptr);
  return header ? header->image.orientation : 1;
}

bool HasIccProfile(std::span<const uint8_t> jpeg) {
  auto header = Decompress(jpeg, true, ImageSize{}, nullptr);
  return header && !header->image.iccProfile.empty();
}

bool IsCmykJpeg(std::span<const uint8_t> file) {
  auto header = Decompress(file, true, ImageSize{}, nullptr);
  return header && header->cmyk;
}

std::optional<std::vector<uint8_t>> EncodeJpeg(std::span<const uint32_t> pixels, int32_t width,
                                               int32_t height, int quality, std::string* why) {
  if (width <= 0 || height <= 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION ||
      pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
    Fail(why, "a JPEG file cannot hold a picture of this size");
    return std::nullopt;
  }
  JpegErrorManager errors;
  InstallErrorManager(errors);
  jpeg_compress_struct info;
  std::memset(&info, 0, sizeof info);
  info.err = &errors.base;
  EncodeJob job{pixels, width, height, quality < 1 ? 1 : (quality > 100 ? 100 : quality), nullptr, 0};
  CompressGuard guard(info, job);
  if (!RunCompress(&info, &errors, &job)) {
    Fail(why, errors.message);
    return std::nullopt;
  }
  return std::vector<uint8_t>(job.output, job.output + job.outputSize);
}

}  // namespace platform
