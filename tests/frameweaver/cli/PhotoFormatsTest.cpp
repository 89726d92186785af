// One photo saved three ways (a plain JPEG, the same named ".jpeg", an Adobe CMYK JPEG as
// print workflows write it) shows the same in every output: the video frames as ffmpeg reads
// them and the movie's embedded pictures as djpeg reads them.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "common/FixedText.h"
#include "frameweaver/project/ProjectFiles.h"
#include "platform/image/ImageCodec.h"
#include "platform/ui/RecordingUi.h"
#include "tests/frameweaver/cli/PhotoShow.h"
#include "tests/frameweaver/swf/SwfTestSupport.h"
#include "tests/platform/image/ExternalTool.h"
#include "tests/support/CmykJpeg.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace {

using photo_show::STAGE_H;
using photo_show::STAGE_W;
using testing_support::NativeOf;
using testing_support::RunTool;
using testing_support::TempFolder;

constexpr int32_t PHOTO_W = 120, PHOTO_H = 90;
constexpr uint32_t BACKGROUND = 0x00FF00;  // a green no photo pixel is near

// Rows of RGB bytes (as ffmpeg and djpeg write them) as COLORREF pixels.
std::vector<uint32_t> FromRgb(const std::vector<uint8_t>& rgb, size_t offset, size_t count) {
  std::vector<uint32_t> pixels;
  for (size_t i = offset; i + 2 < rgb.size() && pixels.size() < count; i += 3) {
    pixels.push_back(uint32_t{rgb[i + 2]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i]);
  }
  return pixels;
}

double MeanDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  EXPECT_EQ(a.size(), b.size());
  double total = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    for (int shift = 0; shift < 24; shift += 8) {
      total += std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF));
    }
  }
  return total / (3.0 * double(std::max<size_t>(a.size(), 1)));
}

class PhotoFormatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int32_t y = 0; y < PHOTO_H; ++y) {
      for (int32_t x = 0; x < PHOTO_W; ++x) {
        uint32_t red = uint32_t(40 + x * 200 / PHOTO_W);
        uint32_t green = uint32_t(30 + y * 180 / PHOTO_H);
        uint32_t blue = uint32_t(110 + 60 * std::sin((x + y) / 9.0));
        photo_.push_back(blue << 16 | green << 8 | red);
      }
    }
    std::vector<uint8_t> plain = platform::EncodeJpeg(photo_, PHOTO_W, PHOTO_H, 95).value();
    dir_.Write("plain.jpg", plain);
    dir_.Write("same.jpeg", plain);
    dir_.Write("print.jpg", testing_support::EncodeCmykJpeg(photo_, PHOTO_W, PHOTO_H,
                                                            testing_support::CmykCoding::AdobeCmyk, 95));
  }

  // A still scene of each photo, one frame long.
  void SaveShow(int32_t fitMode) {
    photo_show::SaveShow(dir_, {"plain.jpg", "same.jpeg", "print.jpg"}, {STAGE_W, STAGE_H, BACKGROUND}, fitMode);
  }

  int Cli(const std::vector<std::string>& words) { return photo_show::Cli(words); }

  platform::RecordingUi ui_;
  platform::ScopedUi scope_{ui_};
  TempFolder dir_;
  std::vector<uint32_t> photo_;
};

TEST_F(PhotoFormatsTest, TheVideoShowsTheSamePhotoInEveryScene) {
  SaveShow(2);
  ASSERT_EQ(Cli({"frames", NativeOf(dir_.File("show.fwb")), NativeOf(dir_.File("show.avi"))}), 0);
  ASSERT_EQ(RunTool({"ffmpeg", "-y", "-v", "error", "-i", NativeOf(dir_.File("show.avi")), "-f", "rawvideo",
                     "-pix_fmt", "rgb24", NativeOf(dir_.File("frames.rgb"))}),
            0);
  std::vector<uint8_t> rgb = dir_.Read("frames.rgb");
  const size_t frameBytes = size_t{STAGE_W} * STAGE_H * 3;
  ASSERT_EQ(rgb.size(), 3 * frameBytes);
  // Each frame's photo, centred on the stage.
  const int32_t left = (STAGE_W - PHOTO_W) / 2, top = (STAGE_H - PHOTO_H) / 2;
  for (int scene = 0; scene < 3; ++scene) {
    std::vector<uint32_t> frame = FromRgb(rgb, frameBytes * size_t(scene), size_t{STAGE_W} * STAGE_H);
    std::vector<uint32_t> shown;
    for (int32_t y = 0; y < PHOTO_H; ++y) {
      for (int32_t x = 0; x < PHOTO_W; ++x) shown.push_back(frame[size_t((top + y) * STAGE_W + left + x)]);
    }
    EXPECT_LT(MeanDifference(shown, photo_), 3.0) << "scene " << scene;
  }
}

TEST_F(PhotoFormatsTest, TheMovieEmbedsTheSamePictureForEveryFitMode) {
  for (int32_t fitMode : {0, 1, 2}) {
    SaveShow(fitMode);
    ASSERT_EQ(Cli({"preview", NativeOf(dir_.File("show.fwb")), NativeOf(dir_.File("show.swf"))}), 0);
    swf_test::Movie movie = swf_test::ParseMovie(dir_.Read("show.swf"));
    std::vector<std::vector<uint32_t>> pictures;
    for (const swf_test::Tag& tag : movie.tags) {
      if (tag.code != swf_test::BITS_JPEG2) continue;
      // CharacterId, then an empty encoding table (FF D9 FF D8) ahead of the picture.
      ASSERT_GT(tag.body.size(), 6u);
      dir_.Write("embedded.jpg", std::vector<uint8_t>(tag.body.begin() + 6, tag.body.end()));
      auto probe = testing_support::RunCommand("ffprobe -v error -show_entries stream=pix_fmt -of csv=p=0 " +
                                               testing_support::ShellQuote(NativeOf(dir_.File("embedded.jpg"))));
      // A player shows YCbCr JPEGs only.
      EXPECT_EQ(probe.output.rfind("yuvj", 0), 0u) << probe.output;
      ASSERT_EQ(RunTool({"djpeg", "-ppm", "-outfile", NativeOf(dir_.File("embedded.ppm")),
                         NativeOf(dir_.File("embedded.jpg"))}),
                0);
      std::vector<uint8_t> ppm = dir_.Read("embedded.ppm");
      int width = 0, height = 0, consumed = 0;
      std::string head(ppm.begin(), ppm.begin() + std::min<long>(long(ppm.size()), 32));
      ASSERT_EQ(std::sscanf(head.c_str(), "P6 %d %d 255%n", &width, &height, &consumed), 2);
      EXPECT_EQ(width, fitMode == 2 ? PHOTO_W : STAGE_W) << fitMode;
      EXPECT_EQ(height, fitMode == 2 ? PHOTO_H : STAGE_H) << fitMode;
      pictures.push_back(FromRgb(ppm, size_t(consumed) + 1, size_t(width) * size_t(height)));
    }
    ASSERT_EQ(pictures.size(), 3u) << fitMode;
    if (fitMode == 2) {
      EXPECT_LT(MeanDifference(pictures[0], photo_), 3.0);
    }
    // The ".jpeg" and the CMYK photo show what the plain JPEG shows, not the background.
    EXPECT_LT(MeanDifference(pictures[1], pictures[0]), 1.0) << fitMode;
    EXPECT_LT(MeanDifference(pictures[2], pictures[0]), 3.0) << fitMode;
  }
  EXPECT_TRUE(ui_.messages.empty());
}

}  // namespace
