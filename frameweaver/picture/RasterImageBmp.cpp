// The raster image's own 24-bit BMP files (the frame files of the video output are these).

#include <algorithm>
#include <cmath>

#include "common/ByteReader.h"
#include "common/ByteWriter.h"
#include "common/FileUtil.h"
#include "frameweaver/picture/RasterImage.h"
#include "platform/image/ImageCodec.h"

namespace {

constexpr uint32_t FILE_HEADER_SIZE = 14;
constexpr uint32_t INFO_HEADER_SIZE = 40;

uint32_t RowBytes(int32_t width) { return (static_cast<uint32_t>(width) * 3 + 3) & ~3u; }

// Dots per inch as pixels per metre, raised to the next whole number.
int32_t PixelsPerMetre(int32_t dotsPerInch) {
  return static_cast<int32_t>(std::ceil(dotsPerInch * 39.37007874015748));
}

// The file header and the info header of a 24-bit bottom-up BMP.
std::vector<uint8_t> BmpHeaders(int32_t width, int32_t height, int32_t resolution) {
  uint32_t pixelBytes = RowBytes(width) * static_cast<uint32_t>(height);
  ByteWriter out;
  out.Text("BM");                                            // bfType
  out.LE32(FILE_HEADER_SIZE + INFO_HEADER_SIZE + pixelBytes);  // bfSize
  out.LE16(0);                                               // bfReserved1
  out.LE16(0);                                               // bfReserved2
  out.LE32(FILE_HEADER_SIZE + INFO_HEADER_SIZE);             // bfOffBits
  out.LE32(INFO_HEADER_SIZE);                                // biSize
  out.LE32(static_cast<uint32_t>(width));                    // biWidth
  out.LE32(static_cast<uint32_t>(height));                   // biHeight: rows from the bottom
  out.LE16(1);                                               // biPlanes
  out.LE16(24);                                              // biBitCount
  out.LE32(0);                                               // biCompression: BI_RGB
  out.LE32(static_cast<uint32_t>(height) * static_cast<uint32_t>(width) * 3);  // biSizeImage, unpadded
  out.LE32(static_cast<uint32_t>(PixelsPerMetre(resolution)));  // biXPelsPerMeter
  out.LE32(static_cast<uint32_t>(PixelsPerMetre(resolution)));  // biYPelsPerMeter
  out.LE32(0);                                               // biClrUsed
  out.LE32(0);                                               // biClrImportant
  return out.Take();
}

}  // namespace

bool RasterImage::LoadBmp(const std::string& path) {
  // A failed load leaves an empty image whose size says so, so no later loop reads pixels
  // that are not there.
  pixels.clear();
  width = height = 0;
  std::vector<uint8_t> file;
  if (!ReadWholeFile(path, file)) return false;
  ByteReader header(file);
  if (header.U8() != 'B' || header.U8() != 'M') return false;
  header.LE32();                           // bfSize: some writers leave it 0, the rows decide
  header.Skip(4);                          // bfReserved1, bfReserved2
  uint32_t pixelOffset = header.LE32();    // bfOffBits
  header.Skip(4);                          // biSize
  int32_t fileWidth = header.LE32Signed();   // biWidth
  int32_t fileHeight = header.LE32Signed();  // biHeight, negative for rows from the top
  header.Skip(2);                          // biPlanes
  uint16_t bitCount = header.LE16();       // biBitCount
  uint32_t compression = header.LE32();    // biCompression
  if (!header.Ok() || bitCount != 24 || compression != 0) return false;

  bool topDown = fileHeight < 0;
  int64_t rows = topDown ? -int64_t{fileHeight} : fileHeight;
  if (fileWidth <= 0 || rows <= 0 || int64_t{fileWidth} * rows > platform::MAX_IMAGE_PIXELS) return false;
  uint64_t stride = RowBytes(fileWidth);
  if (pixelOffset > file.size() || stride * static_cast<uint64_t>(rows) > file.size() - pixelOffset) return false;

  width = fileWidth;
  height = static_cast<int32_t>(rows);
  pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int32_t fileRow = 0; fileRow < height; ++fileRow) {
    const uint8_t* from = file.data() + pixelOffset + static_cast<uint64_t>(fileRow) * stride;
    int32_t y = topDown ? fileRow : height - 1 - fileRow;
    uint32_t* to = &pixels[static_cast<size_t>(y) * static_cast<size_t>(width)];
    for (int32_t x = 0; x < width; ++x, from += 3) {
      to[x] = uint32_t{from[0]} << 16 | uint32_t{from[1]} << 8 | from[2];
    }
  }
  return true;
}

std::vector<uint8_t> RasterImage::BmpFileImage() const {
  std::vector<uint8_t> file;
  WriteBmpFileImage(file);
  return file;
}

void RasterImage::WriteBmpFileImage(std::vector<uint8_t>& file) const {
  uint32_t stride = RowBytes(width);
  uint32_t pixelBytes = stride * static_cast<uint32_t>(height);
  std::vector<uint8_t> headers = BmpHeaders(width, height, resolution);
  // Sized once and filled in place: frames are written by the thousand.
  file.resize(headers.size() + pixelBytes);
  std::copy(headers.begin(), headers.end(), file.begin());
  uint8_t* row = file.data() + headers.size();
  for (int32_t y = height - 1; y >= 0; --y, row += stride) {
    for (int32_t x = 0; x < width; ++x) {
      uint32_t value = GetPixel(x, y);
      row[static_cast<size_t>(x) * 3] = static_cast<uint8_t>(value >> 16);     // blue
      row[static_cast<size_t>(x) * 3 + 1] = static_cast<uint8_t>(value >> 8);  // green
      row[static_cast<size_t>(x) * 3 + 2] = static_cast<uint8_t>(value);       // red
    }
    std::fill(row + static_cast<size_t>(width) * 3, row + stride, uint8_t{0});
  }
}

bool RasterImage::SaveBmp(const std::string& path) const {
  if (bits != 24) return false;
  return WriteWholeFile(path, BmpFileImage());
}
