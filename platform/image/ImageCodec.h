#pragma once
// The image library of the programs: decodes JPEG, PNG, GIF, BMP, HEIF/HEIC, AVIF and WebP
// file images, encodes JPEG, and reads an image's size, all in memory. Pixels are COLORREF values (0x00BBGGRR),
// row by row from the top row, as the programs' raster images keep them.
//
// Nothing here shows a message: a failure gives nothing back and, when asked, a short
// reason (ASCII) for the caller's own message.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Colours stated by numbers rather than by a profile (HEIF's and AVIF's nclx colour box):
// the chromaticities (x, y) of the red, green and blue primaries and of the white point,
// and the transfer curve by its ITU-T H.273 code.
struct SignalledColours {
  float red[2] = {};
  float green[2] = {};
  float blue[2] = {};
  float white[2] = {};
  int32_t transfer = 2;  // unspecified
};

struct PixelImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;  // width * height values, 0x00BBGGRR
  // How the stored pixels are to be turned to stand upright, as the EXIF Orientation tag
  // counts (1 upright, 2..8 mirrored and/or turned); the decoders report it and leave the
  // pixels as stored. HEIF pictures come out upright already.
  int32_t orientation = 1;
  // The embedded ICC colour profile, empty when there is none (the pixels are then sRGB).
  std::vector<uint8_t> iccProfile;
  // Set only for primaries other than sRGB's (Display P3, BT.2020) and no profile.
  std::optional<SignalledColours> signalledColours;
};

struct ImageSize {
  int32_t width = 0;
  int32_t height = 0;
};

// Heif holds HEIC and AVIF alike (the ISO base media file of both).
enum class ImageFormat { Unknown, Jpeg, Png, Gif, Bmp, Heif, Webp };

// Images larger than this (32 Mi pixels, 8192 x 4096 or a 30-megapixel photo) are refused
// from their header before any pixel memory is taken: a forged header of a few bytes could
// otherwise ask for hundreds of megabytes and seconds of work.
constexpr int64_t MAX_IMAGE_PIXELS = int64_t{1} << 25;

// The format by the file's signature bytes; the name of the file plays no part.
ImageFormat SniffImageFormat(std::span<const uint8_t> file);

// Decodes the file image by its signature. A JPEG that ends before its last scan, a GIF
// without an image, a BMP in a compressed form: nothing. CMYK and YCCK JPEGs come out as RGB
// (with an Adobe marker their samples count as inverted, as Adobe's programs write them).
// Transparent pixels of PNG and GIF images come out white.
std::optional<PixelImage> DecodeImage(std::span<const uint8_t> file, std::string* why = nullptr);

std::optional<PixelImage> DecodeJpeg(std::span<const uint8_t> file, std::string* why = nullptr);
// Decodes at the smallest of the scales 1/8, 1/4 and 1/2 whose result is still at least
// atLeast (in stored pixels), or at full size when none is; a 0 x 0 atLeast is full size.
// The 32-megapixel limit applies to the full size.
std::optional<PixelImage> DecodeJpegAtLeast(std::span<const uint8_t> file, ImageSize atLeast,
                                            std::string* why = nullptr);
// A readable JPEG of four colour components (CMYK or YCCK), which players that show JPEG
// files as they are do not take.
bool IsCmykJpeg(std::span<const uint8_t> file);
// A readable JPEG header with an ICC profile in its APP2 markers.
bool HasIccProfile(std::span<const uint8_t> jpeg);
std::optional<PixelImage> DecodePng(std::span<const uint8_t> file, std::string* why = nullptr);
std::optional<PixelImage> DecodeGif(std::span<const uint8_t> file, std::string* why = nullptr);
// HEIF/HEIC (HEVC) and AVIF (AV1) through libheif: the primary picture, turned and mirrored
// as its file says, alpha laid over white, its ICC profile reported.
std::optional<PixelImage> DecodeHeif(std::span<const uint8_t> file, std::string* why = nullptr);
// Lossy and lossless WebP, alpha laid over white, the orientation of its EXIF chunk and the
// profile of its ICCP chunk reported.
std::optional<PixelImage> DecodeWebp(std::span<const uint8_t> file, std::string* why = nullptr);
// 1, 4, 8, 16, 24 and 32 bits per pixel, uncompressed or with bit-field masks, bottom-up or
// top-down.
std::optional<PixelImage> DecodeBmp(std::span<const uint8_t> file, std::string* why = nullptr);

// Width and height from the file's header, without decoding the pixels where the format
// allows it; nothing for a picture larger than MAX_IMAGE_PIXELS. The size of the pixels as
// stored (a HEIF picture's as it is shown).
std::optional<ImageSize> ReadImageSize(std::span<const uint8_t> file);

// The orientation (1..8, see PixelImage) the file's EXIF data gives, read from the header
// alone; 1 when there is none or the format carries none.
int32_t ReadImageOrientation(std::span<const uint8_t> file);

// A baseline JFIF file of the pixels (the high byte of each value is ignored), quality
// 1..100, 4:2:0 chroma as the library sets by default.
std::optional<std::vector<uint8_t>> EncodeJpeg(std::span<const uint32_t> pixels, int32_t width,
                                               int32_t height, int quality,
                                               std::string* why = nullptr);

// An 8-bit RGB PNG file image of the pixels (the high byte of each value is ignored).
std::optional<std::vector<uint8_t>> EncodePng(std::span<const uint32_t> pixels, int32_t width, int32_t height);
// An 8-bit RGBA PNG file image of the pixels, the high byte of each value its opacity (0 clear,
// 255 opaque; the colour is not premultiplied).
std::optional<std::vector<uint8_t>> EncodePngWithAlpha(std::span<const uint32_t> pixels, int32_t width,
                                                       int32_t height);

}  // namespace platform
