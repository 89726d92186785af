#include "frameweaver/phonevideo/PictureConversion.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A bottom-up DIB of w x h filled with one colour.
std::vector<uint8_t> Filled(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> rgb;
  for (int i = 0; i < width * height; ++i) rgb.insert(rgb.end(), {b, g, r});
  return rgb;
}

TEST(PictureConversionTest, ColoursFollowTheIntegerFormulas) {
  struct Case {
    uint8_t r, g, b;
    uint8_t y, cr, cb;
  } cases[] = {
      {0, 0, 0, 0, 128, 128},
      {255, 255, 255, 255, 128, 128},
      {255, 0, 0, 76, 255, 85},    // Cb: (-172 * 255) >> 10 rounds down to -43
      {0, 255, 0, 149, 21, 43},
      {0, 0, 255, 29, 107, 255},
      {128, 64, 32, 79, 162, 101},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> yv12(Yv12Size(2, 2));
    ConvertRgb24ToYv12(Filled(2, 2, c.r, c.g, c.b), 2, 2, yv12);
    EXPECT_EQ(yv12, (std::vector<uint8_t>{c.y, c.y, c.y, c.y, c.cr, c.cb}))
        << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
}

// Input rows are bottom first; the chroma of a 2 x 2 block is that of its bottom-right pixel.
TEST(PictureConversionTest, RowsAreTurnedAndTheLastPixelOfABlockSetsItsChroma) {
  std::vector<uint8_t> rgb = Filled(2, 2, 0, 0, 0);
  // Input row 0 is the bottom row; its second pixel is the block's bottom-right one.
  rgb[3 + 2] = 255;  // bottom-right: red
  rgb[6 + 0] = 255;  // top-left: blue
  std::vector<uint8_t> yv12(Yv12Size(2, 2));
  ConvertRgb24ToYv12(rgb, 2, 2, yv12);
  EXPECT_EQ(yv12, (std::vector<uint8_t>{29, 0, 0, 76, 255, 85}));
}

// Odd sides: the last row and column have no chroma of their own, and nothing is written
// past the picture (the sanitizers watch the exact-size buffer).
TEST(PictureConversionTest, OddSidesStayInsideThePicture) {
  std::vector<uint8_t> yv12(Yv12Size(3, 3));
  ASSERT_EQ(yv12.size(), 9u + 2u);
  ConvertRgb24ToYv12(Filled(3, 3, 255, 255, 255), 3, 3, yv12);
  EXPECT_EQ(yv12, (std::vector<uint8_t>{255, 255, 255, 255, 255, 255, 255, 255, 255, 128, 128}));
}

std::vector<uint8_t> Numbered(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  return bytes;
}

TEST(PictureConversionTest, ScalesOfEqualSizesCopyThePicture) {
  EXPECT_EQ(PlaneScale(176, 176), SCALE_ONE);
  std::vector<uint8_t> source = Numbered(Yv12Size(8, 6));
  std::vector<uint8_t> target(source.size());
  ScalePlanes(source, 8, 6, target, 8, 6, SCALE_ONE, SCALE_ONE);
  EXPECT_EQ(target, source);
}

TEST(PictureConversionTest, HalfSizeTakesEverySecondPixelOfEverySecondRow) {
  const int w = 16, h = 12;
  EXPECT_EQ(PlaneScale(w / 2, w), 5000);
  std::vector<uint8_t> source = Numbered(Yv12Size(w, h));
  std::vector<uint8_t> target(Yv12Size(w / 2, h / 2));
  ScalePlanes(source, w, h, target, w / 2, h / 2, 5000, 5000);
  for (int i = 0; i < h / 2; ++i) {
    for (int j = 0; j < w / 2; ++j) EXPECT_EQ(target[i * (w / 2) + j], source[2 * i * w + 2 * j]) << i << "," << j;
  }
  // Both chroma planes, in their order: source planes of 8 x 6, target planes of 4 x 3.
  for (int plane = 0; plane < 2; ++plane) {
    const uint8_t* from = source.data() + w * h + plane * (w / 2) * (h / 2);
    const uint8_t* to = target.data() + (w / 2) * (h / 2) + plane * (w / 4) * (h / 4);
    for (int i = 0; i < h / 4; ++i) {
      for (int j = 0; j < w / 4; ++j) EXPECT_EQ(to[i * (w / 4) + j], from[2 * i * (w / 2) + 2 * j]);
    }
  }
}

// A source thousands of times the target's width gives a scale that rounds to zero.
TEST(PictureConversionTest, HugeDownscalesNeitherDivideByZeroNorReadPastTheSource) {
  EXPECT_EQ(PlaneScale(6, 40000), 1);
  std::vector<uint8_t> source = Numbered(Yv12Size(40000, 2));
  std::vector<uint8_t> target(Yv12Size(6, 2));
  ScalePlanes(source, 40000, 2, target, 6, 2, PlaneScale(6, 40000), SCALE_ONE);
  const size_t columns[6] = {0, 10000, 20000, 30000, 39999, 39999};  // held at the last column
  for (size_t j = 0; j < 6; ++j) EXPECT_EQ(target[j], source[columns[j]]) << j;
}

}  // namespace
