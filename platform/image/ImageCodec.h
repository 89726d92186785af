#pragma once
// The image library of the programs: decodes JPEG, PNG, GIF and BMP file images, encodes
// JPEG, and reads an image's size, all in memory. Pixels are COLORREF values (0x00BBGGRR),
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

struct PixelImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;  // width * height values, 0x00BBGGRR
};

struct ImageSize {
  int32_t width = 0;
  int32_t height = 0;
};

enum class ImageFormat { Unknown, Jpeg, Png, Gif, Bmp };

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
// A readable JPEG of four colour components (CMYK or YCCK), which players that show JPEG
// files as they are do not take.
bool IsCmykJpeg(std::span<const uint8_t> file);
std::optional<PixelImage> DecodePng(std::span<const uint8_t> file, std::string* why = nullptr);
std::optional<PixelImage> DecodeGif(std::span<const uint8_t> file, std::string* why = nullptr);
// 1, 4, 8, 16, 24 and 32 bits per pixel, uncompressed or with bit-field masks, bottom-up or
// top-down.
std::optional<PixelImage> DecodeBmp(std::span<const uint8_t> file, std::string* why = nullptr);

// Width and height from the file's header, without decoding the pixels where the format
// allows it; nothing for a picture larger than MAX_IMAGE_PIXELS.
std::optional<ImageSize> ReadImageSize(std::span<const uint8_t> file);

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
