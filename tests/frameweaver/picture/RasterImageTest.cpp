#include "frameweaver/picture/RasterImage.h"

#include <gtest/gtest.h>

#include "common/ByteReader.h"
#include "platform/ui/RecordingUi.h"
#include "tests/platform/image/ExternalTool.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::RunTool;
using testing_support::TempFolder;

// Each pixel tells where it came from: y in the high bits, x in the low.
RasterImage Coordinates(int32_t width, int32_t height) {
  RasterImage image;
  image.Create(width, height, 0);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) image.SetPixel(x, y, uint32_t(y) << 12 | uint32_t(x));
  }
  return image;
}

class RasterImageTest : public ::testing::Test {
 protected:
  platform::RecordingUi ui_;
  platform::ScopedUi scope_{ui_};
  TempFolder dir_;
};

TEST_F(RasterImageTest, BmpOfWidthThreeHasThreePaddingBytesPerRow) {
  RasterImage image;
  image.Create(3, 2, 0x00332211);
  image.SetPixel(0, 0, 0x00CCBBAA);
  image.resolution = 96;
  ASSERT_TRUE(image.SaveBmp(dir_.File("w3.bmp")));
  std::vector<uint8_t> file = dir_.Read("w3.bmp");
  ASSERT_EQ(file.size(), 54u + 2 * 12);
  ByteReader header(file);
  EXPECT_EQ(header.U8(), 'B');
  EXPECT_EQ(header.U8(), 'M');
  EXPECT_EQ(header.LE32(), 78u);       // bfSize
  EXPECT_EQ(header.LE32(), 0u);        // reserved
  EXPECT_EQ(header.LE32(), 54u);       // bfOffBits
  EXPECT_EQ(header.LE32(), 40u);       // biSize
  EXPECT_EQ(header.LE32Signed(), 3);   // biWidth
  EXPECT_EQ(header.LE32Signed(), 2);   // biHeight, bottom-up
  EXPECT_EQ(header.LE16(), 1);         // biPlanes
  EXPECT_EQ(header.LE16(), 24);        // biBitCount
  EXPECT_EQ(header.LE32(), 0u);        // biCompression
  EXPECT_EQ(header.LE32(), 18u);       // biSizeImage: height x 9, without padding
  EXPECT_EQ(header.LE32(), 3780u);     // 96 dpi, raised to the next whole pixel per metre
  EXPECT_EQ(header.LE32(), 3780u);
  EXPECT_EQ(header.LE32(), 0u);
  EXPECT_EQ(header.LE32(), 0u);
  // Bottom row first: blue, green, red, then three zero bytes.
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 54, file.begin() + 66),
            (std::vector<uint8_t>{0x33, 0x22, 0x11, 0x33, 0x22, 0x11, 0x33, 0x22, 0x11, 0, 0, 0}));
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 66, file.begin() + 69), (std::vector<uint8_t>{0xCC, 0xBB, 0xAA}));
}

TEST_F(RasterImageTest, SavedBmpIsReadByFfmpegAndLoadsBack) {
  RasterImage image = Coordinates(37, 11);
  ASSERT_TRUE(image.SaveBmp(dir_.File("c.bmp")));
  ASSERT_EQ(RunTool({"ffmpeg", "-y", "-v", "error", "-i", dir_.File("c.bmp"), "-f", "rawvideo", "-pix_fmt", "rgb24",
                     dir_.File("c.rgb")}),
            0);
  std::vector<uint8_t> rgb = dir_.Read("c.rgb");
  ASSERT_EQ(rgb.size(), 37u * 11 * 3);
  for (int32_t y = 0; y < 11; ++y) {
    for (int32_t x = 0; x < 37; ++x) {
      size_t at = (size_t(y) * 37 + size_t(x)) * 3;
      uint32_t value = uint32_t(rgb[at + 2]) << 16 | uint32_t(rgb[at + 1]) << 8 | rgb[at];
      ASSERT_EQ(value, image.GetPixel(x, y)) << x << "," << y;
    }
  }
  RasterImage loaded;
  ASSERT_TRUE(loaded.LoadBmp(dir_.File("c.bmp")));
  EXPECT_EQ(loaded.width, 37);
  EXPECT_EQ(loaded.height, 11);
  EXPECT_EQ(loaded.pixels, image.pixels);
}

TEST_F(RasterImageTest, BmpsThatAreNot24BitOrAreShortLoadEmptyAndQuietly) {
  ASSERT_EQ(RunTool({"ffmpeg", "-y", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=8x8", "-frames:v", "1",
                     "-pix_fmt", "rgb555le", dir_.File("16.bmp")}),
            0);
  RasterImage good = Coordinates(8, 8);
  ASSERT_TRUE(good.SaveBmp(dir_.File("short.bmp")));
  std::vector<uint8_t> cut = dir_.Read("short.bmp");
  cut.resize(cut.size() - 10);
  dir_.Write("short.bmp", cut);
  for (const char* name : {"16.bmp", "short.bmp"}) {
    RasterImage image = Coordinates(4, 4);
    EXPECT_FALSE(image.LoadBmp(dir_.File(name))) << name;
    EXPECT_TRUE(image.IsEmpty()) << name;
    EXPECT_EQ(image.width, 0);
  }
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(RasterImageTest, RandomlyDamagedBmpsLoadSafely) {
  ASSERT_TRUE(Coordinates(7, 5).SaveBmp(dir_.File("good.bmp")));
  std::vector<uint8_t> good = dir_.Read("good.bmp");
  uint32_t state = 99;
  auto next = [&] {
    state = state * 1103515245u + 12345u;
    return state >> 8;
  };
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> damaged = good;
    // The header is where the sizes and offsets live.
    for (int i = 0; i < 3; ++i) damaged[next() % 54] = uint8_t(next());
    if (round % 4 == 0) damaged.resize(next() % damaged.size());
    dir_.Write("bad.bmp", damaged);
    RasterImage image;
    if (image.LoadBmp(dir_.File("bad.bmp"))) {
      EXPECT_EQ(image.pixels.size(), size_t(image.width) * size_t(image.height));
    } else {
      EXPECT_TRUE(image.IsEmpty());
    }
  }
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(RasterImageTest, DrawingIsClippedAndSkipsTransparentPixels) {
  RasterImage canvas;
  canvas.Create(4, 3, 0);
  RasterImage source;
  source.Create(3, 2, 7);
  source.SetPixel(1, 0, TRANSPARENT_PIXEL);
  canvas.DrawOver(source, 2, 1);  // two columns fall off the right edge
  EXPECT_EQ(canvas.pixels, (std::vector<uint32_t>{0, 0, 0, 0,  //
                                                  0, 0, 7, 0,  // (3, 1) is the transparent one
                                                  0, 0, 7, 7}));
  canvas.Fill(0);
  canvas.DrawPart(Coordinates(5, 5), -1, -1, {1, 1, 3, 3});
  EXPECT_EQ(canvas.GetPixel(0, 0), 1u << 12 | 1u);
  EXPECT_EQ(canvas.GetPixel(1, 1), 2u << 12 | 2u);
  EXPECT_EQ(canvas.GetPixel(2, 2), 0u);

  RasterImage part = RasterImage::CopyOf(Coordinates(5, 5), {1, 2, 4, 3});
  EXPECT_EQ(part.width, 3);
  EXPECT_EQ(part.height, 1);
  EXPECT_EQ(part.pixels, (std::vector<uint32_t>{2u << 12 | 1, 2u << 12 | 2, 2u << 12 | 3}));

  RasterImage cleared = Coordinates(3, 3);
  cleared.ClearOutside({1, 1, 2, 2});
  EXPECT_EQ(std::count(cleared.pixels.begin(), cleared.pixels.end(), TRANSPARENT_PIXEL), 8);
}

TEST_F(RasterImageTest, BlendMovesEachChannelTowardTheSource) {
  RasterImage under;
  under.Create(2, 1, 0x00640A64);  // red 100, green 10, blue 100
  under.SetPixel(1, 0, TRANSPARENT_PIXEL);
  RasterImage over;
  over.Create(2, 1, 0x00C800C8);  // red 200, green 0, blue 200
  under.BlendOver(over, 0, 0, 128);
  // 100 + trunc(128/255 * 100) = 150; 10 + trunc(128/255 * -10) = 10 - 5 = 5; a transparent
  // pixel below counts as black: trunc(128/255 * 200) = 100.
  EXPECT_EQ(under.GetPixel(0, 0), 0x00960596u);
  EXPECT_EQ(under.GetPixel(1, 0), 0x00640064u);
}

// A quarter turn, not a mirror: the top row becomes the left column read bottom up, so
// text still reads forwards once turned back.
TEST_F(RasterImageTest, TurnCounterClockwiseTurnsAQuarter) {
  RasterImage image = Coordinates(3, 2);
  image.TurnCounterClockwise();
  ASSERT_EQ(image.width, 2);
  ASSERT_EQ(image.height, 3);
  const uint32_t turned[3][2] = {
      {2, 1u << 12 | 2},  // the old right column, top first
      {1, 1u << 12 | 1},
      {0, 1u << 12 | 0},  // the old left column
  };
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 2; ++x) EXPECT_EQ(image.GetPixel(x, y), turned[y][x]) << x << "," << y;
  }
}

TEST_F(RasterImageTest, ScaleAndFitCanvasFollowTruncation) {
  // 320 x 240 by 320/240: 426 x 319, as 240 times the factor truncates to 319.
  const double factor = 320.0 / 240.0;
  RasterImage scaled = Coordinates(320, 240);
  scaled.Scale(factor);
  ASSERT_EQ(scaled.width, 426);
  ASSERT_EQ(scaled.height, 319);
  EXPECT_EQ(scaled.GetPixel(425, 318), uint32_t(318 / (long double)factor) << 12 | uint32_t(425 / (long double)factor));
  scaled.FitCanvas(240, 320, 0x00ABCDEF);
  // 93 columns cut on each side, one row of fill at the bottom.
  EXPECT_EQ(scaled.GetPixel(0, 0), uint32_t(93 / (long double)factor));
  EXPECT_EQ(scaled.GetPixel(239, 318), uint32_t(318 / (long double)factor) << 12 | uint32_t(332 / (long double)factor));
  for (int32_t x = 0; x < 240; ++x) ASSERT_EQ(scaled.GetPixel(x, 319), 0x00ABCDEFu);

  // The one-pass form gives the same pixels.
  RasterImage fused = Coordinates(320, 240);
  fused.ScaleIntoCanvas(factor, 240, 320, 0x00ABCDEF);
  EXPECT_EQ(fused.pixels, scaled.pixels);

  // Padding: the offsets (2 - 5) / 2 and (2 - 3) / 2 truncate toward zero, to -1 and 0.
  RasterImage padded = Coordinates(2, 2);
  padded.FitCanvas(5, 3, 9);
  EXPECT_EQ(padded.pixels, (std::vector<uint32_t>{9, 0, 1, 9, 9,                    //
                                                  9, 1u << 12, 1u << 12 | 1, 9, 9,  //
                                                  9, 9, 9, 9, 9}));
}

}  // namespace
