/*
 * Turns COLORREF pixels into four ink samples each and compresses them row by row into memory with
 * libjpeg. The samples are first worked out inverted, with 255 for no ink, and flipped only for
 * PlainCmyk; for AdobeYcck libjpeg does the further conversion itself.
 */
#include "tests/support/CmykJpeg.h"

#include <gtest/gtest.h>

// jpeglib.h needs size_t and FILE declared first.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace testing_support {

std::vector<uint8_t> EncodeCmykJpeg(const std::vector<uint32_t>& pixels, int32_t width, int32_t height,
                                    CmykCoding coding, int quality) {
  EXPECT_EQ(pixels.size(), static_cast<size_t>(width) * static_cast<size_t>(height));
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);  // a fixture that cannot be written ends the test program
  jpeg_create_compress(&info);
  unsigned char* output = nullptr;
  unsigned long outputSize = 0;
  jpeg_mem_dest(&info, &output, &outputSize);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 4;
  info.in_color_space = JCS_CMYK;
  // Reads in_color_space, so that must be set before; it also resets the colour space, marker and
  // quality, so those come after.
  jpeg_set_defaults(&info);
  jpeg_set_colorspace(&info, coding == CmykCoding::AdobeYcck ? JCS_YCCK : JCS_CMYK);  // writes the Adobe marker
  bool inverted = coding != CmykCoding::PlainCmyk;
  // Must follow jpeg_set_colorspace, which turns the marker on for plain CMYK too.
  info.write_Adobe_marker = inverted ? TRUE : FALSE;
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
      uint32_t rgb[3] = {p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF};
      uint32_t white = std::max({rgb[0], rgb[1], rgb[2]});  // 255 - black ink
      uint8_t* sample = &row[static_cast<size_t>(x) * 4];
      // Scales by the brightest part, rounding to nearest: 200, 100, 50 gives 255, 128, 64 with
      // 200 for black. Pure black would divide by zero, so it takes 255, no coloured ink.
      for (int i = 0; i < 3; ++i) sample[i] = static_cast<uint8_t>(white == 0 ? 255 : (rgb[i] * 255 + white / 2) / white);
      sample[3] = static_cast<uint8_t>(white);
      if (!inverted) {
        for (int i = 0; i < 4; ++i) sample[i] = static_cast<uint8_t>(255 - sample[i]);
      }
    }
    JSAMPROW line = row.data();
    jpeg_write_scanlines(&info, &line, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // libjpeg sets the buffer and its size on finishing; the buffer is the caller's to free.
  std::vector<uint8_t> bytes(output, output + outputSize);
  std::free(output);
  return bytes;
}

}  // namespace testing_support
