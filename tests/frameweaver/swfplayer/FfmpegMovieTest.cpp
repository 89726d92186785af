// Movies that ffmpeg writes (a writer nobody here wrote): MJPEG pictures redefined under one
// identifier every frame, with and without a streamed MP3 sound. The player must count the
// frames right and show every frame as libjpeg-turbo's djpeg decodes that frame's JPEG
// (taken out of the movie by ffmpeg), and so close to the source video's frame.

#include <gtest/gtest.h>

#include "common/FileUtil.h"
#include "frameweaver/swfplayer/SwfPlayer.h"
#include "tests/platform/media/MediaTestTools.h"
#include "tests/support/TempFolder.h"

#include <cstdio>

namespace {

using testing_support::RunFfmpeg;
using testing_support::TempFolder;

constexpr int WIDTH = 160, HEIGHT = 120, FRAMES = 24;
// MJPEG at -q:v 3 (4:2:0) of testsrc2's sharp colour edges, decoded by libjpeg, against the
// source: about 5 levels per channel on average.
constexpr double MAX_MEAN_DIFFERENCE_TO_FFMPEG = 6.5;
const std::string SOURCE = "testsrc2=s=160x120:r=12";

TEST(FfmpegMovieTest, EveryFrameIsCloseToTheSourceVideo) {
  TempFolder folder;
  const std::string native = testing_support::NativeOf(folder.Path());
  ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", SOURCE, "-frames:v", std::to_string(FRAMES), "-f", "rawvideo",
                         "-pix_fmt", "rgb24", native + "/source.rgb"}));
  ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", SOURCE, "-frames:v", std::to_string(FRAMES), "-c:v", "mjpeg", "-q:v",
                         "3", "-f", "swf", native + "/video.swf"}));
  ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", SOURCE, "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100",
                         "-frames:v", std::to_string(FRAMES), "-t", "2", "-c:v", "mjpeg", "-q:v", "3", "-c:a", "mp3",
                         "-f", "swf", native + "/sound.swf"}));
  std::vector<uint8_t> source = folder.Read("source.rgb");
  ASSERT_EQ(source.size(), size_t{WIDTH * HEIGHT * 3 * FRAMES});

  // Each frame's JPEG as ffmpeg copies it out of the movie, decoded by djpeg to PPM.
  ASSERT_TRUE(RunFfmpeg({"-i", native + "/video.swf", "-c:v", "copy", "-f", "image2", native + "/frame%02d.jpg"}));
  std::vector<std::vector<uint8_t>> djpeg;
  for (int n = 0; n < FRAMES; ++n) {
    char name[32];
    std::snprintf(name, sizeof(name), "/frame%02d", n + 1);
    auto output = testing_support::RunCapture({"djpeg", "-ppm", "-outfile", native + name + ".ppm", native + name + ".jpg"});
    ASSERT_EQ(output.exitCode, 0) << output.text;
    std::vector<uint8_t> ppm = folder.Read(std::string(name + 1) + ".ppm");
    ASSERT_GE(ppm.size(), size_t{WIDTH * HEIGHT * 3});
    djpeg.emplace_back(ppm.end() - WIDTH * HEIGHT * 3, ppm.end());
  }

  for (const char* name : {"video.swf", "sound.swf"}) {
    std::string why;
    auto player = SwfPlayer::Open(folder.File(name), &why);
    ASSERT_TRUE(player) << name << ": " << why;
    ASSERT_EQ(player->TotalFrames(), FRAMES) << name;
    ASSERT_EQ(player->StageWidth(), WIDTH);
    ASSERT_EQ(player->StageHeight(), HEIGHT);
    EXPECT_DOUBLE_EQ(player->FrameRate(), 12.0);
    for (int n = 0; n < FRAMES; ++n) {
      player->GotoFrame(n);
      const auto& pixels = player->Picture().pixels;
      int64_t sum = 0;
      int decoderDifferences = 0;
      for (size_t i = 0; i < pixels.size(); ++i) {
        const uint8_t* rgb = &source[(static_cast<size_t>(n) * WIDTH * HEIGHT + i) * 3];
        for (int c = 0; c < 3; ++c) {
          int value = int(pixels[i] >> (8 * c) & 0xFF);
          sum += std::abs(value - int(rgb[c]));
          decoderDifferences += value != djpeg[static_cast<size_t>(n)][i * 3 + static_cast<size_t>(c)];
        }
      }
      EXPECT_LT(static_cast<double>(sum) / (WIDTH * HEIGHT * 3), MAX_MEAN_DIFFERENCE_TO_FFMPEG) << name << " frame " << n;
      EXPECT_EQ(decoderDifferences, 0) << name << " frame " << n;
    }
  }
}

}  // namespace
