// The build's data files read by programs nobody here wrote: ffprobe and ffmpeg take
// damy.swf for a one-frame movie with its picture, damy.jpg for a JPEG, and every skin
// bitmap kind for a 24-bit BMP of its size; the wizard's 18 effect previews and the material
// library's pictures and chords.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/RunCommand.h"

namespace {

using testing_support::RunCommand;
using testing_support::ShellQuote;

// Reads a file under DIST_DATA. csv=p=0 leaves out the section name, so a stream comes as bare
// values joined by commas. Counting frames makes ffprobe decode the stream, which nb_read_frames
// needs. A failed run is recorded as a test failure, yet its output is still returned.
std::string Probe(const std::string& file, const std::string& entries, bool countFrames = false) {
  auto result = RunCommand(std::string("ffprobe -v error") + (countFrames ? " -count_frames" : "") +
                           " -show_entries " + entries + " -of csv=p=0 " +
                           ShellQuote(std::string(DIST_DATA) + "/" + file));
  EXPECT_EQ(result.exitCode, 0) << file;
  return result.output;
}

TEST(DataFilesTest, PreviewStandInsAreAMovieAndAPicture) {
  EXPECT_EQ(Probe("damy.swf", "stream=codec_name,width,height,nb_read_frames", true), "mjpeg,240,180,1\n");
  EXPECT_EQ(Probe("damy.jpg", "stream=codec_name,width,height"), "mjpeg,240,180\n");
  // The null output decodes everything and keeps nothing; with standard error joined in, empty
  // output means that ffmpeg had no complaint.
  auto decoded = RunCommand("ffmpeg -v error -i " + ShellQuote(std::string(DIST_DATA) + "/damy.swf") +
                            " -f null - 2>&1");
  EXPECT_EQ(decoded.exitCode, 0);
  EXPECT_EQ(decoded.output, "");
}

// One bitmap of each kind and size; the skin tests load every number.
TEST(DataFilesTest, SkinBitmapsAre24BitBmpsOfTheirSize) {
  // size is written as ffprobe prints it, so it fits straight into the expected line: {160,
  // "100,30"} gives "bmp,100,30,bgr24".
  struct Case {
    int number;
    const char* size;
  };
  const Case cases[] = {
      {160, "100,30"}, {161, "100,30"},  {210, "44,30"},    {209, "44,30"},    {129, "103,30"}, {130, "103,30"},
      {137, "44,30"},  {183, "350,690"}, {190, "399,146"}, {197, "1015,392"}, {202, "433,234"}, {207, "328,245"},
  };
  for (const Case& c : cases) {
    std::string file = "skin/" + std::to_string(c.number) + ".bmp";
    EXPECT_EQ(Probe(file, "stream=codec_name,width,height,pix_fmt"), std::string("bmp,") + c.size + ",bgr24\n")
        << file;
  }
}

// The picture's pixels as ffmpeg decodes them, RGB 8 bits each.
std::string Decoded(const std::string& file) {
  // Standard output carries the raw pixels here, so the command does not join the messages into
  // it.
  auto result = RunCommand("ffmpeg -v error -i " + ShellQuote(std::string(DIST_DATA) + "/" + file) +
                           " -f rawvideo -pix_fmt rgb24 -");
  EXPECT_EQ(result.exitCode, 0) << file;
  return result.output;
}

// The mean absolute difference per colour byte, from 0 to 255: bytes 10, 20 against 13, 27 give (3
// + 7) / 2 = 5. Empty or unequally sized pictures give 0, so that a check for unlikeness fails on
// them instead of passing.
double MeanDifference(const std::string& a, const std::string& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    // char may be signed: without the casts a byte of 200 would count as -56, and its distance
    // from 100 would be 156 instead of 100.
    sum += std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]));
  }
  return sum / static_cast<double>(a.size());
}

TEST(DataFilesTest, EffectPreviewsAreEighteenPicturesEachUnlikeItsNeighbours) {
  const char* const previews[] = {
      "effect_none",      "effect_left_over", "effect_right_over", "effect_top_over", "effect_bottom_over",
      "effect_left_push", "effect_right_push", "effect_top_push",  "effect_bottom_push", "effect_div_out",
      "effect_divlr_out", "effect_divud_out", "effect_fade_out",   "effect_lt_rb",    "effect_rt_lb",
      "effect_lb_rt",     "effect_rb_lt",     "effect_open",
  };
  std::vector<std::string> pixels;
  for (const char* name : previews) {
    std::string file = std::string("Image/") + name + ".jpg";
    EXPECT_EQ(Probe(file, "stream=codec_name,width,height"), "mjpeg,120,90\n") << file;
    pixels.push_back(Decoded(file));
    // 32400 bytes, three for each pixel. The test stops here on another size, as the comparisons
    // below need pictures of equal size.
    ASSERT_EQ(pixels.back().size(), 120u * 90u * 3u) << file;
  }
  // Compares each picture with the one before it in the list, 17 pairs in all; pictures further
  // apart may look alike. A mean of exactly 5 is not enough.
  for (size_t i = 1; i < pixels.size(); ++i) {
    EXPECT_GT(MeanDifference(pixels[i - 1], pixels[i]), 5.0) << previews[i - 1] << " / " << previews[i];
  }
}

TEST(DataFilesTest, LibraryHoldsPicturesAndShortChords) {
  const char* const pictures[] = {"dawn", "checkerboard", "rings", "waves",  "moon",  "dusk",
                                  "hills", "stripes",     "sunset", "plasma", "tiles", "stars"};
  for (const char* name : pictures) {
    std::string file = std::string("Library/") + name + ".jpg";
    EXPECT_EQ(Probe(file, "stream=codec_name,width,height"), "mjpeg,320,240\n") << file;
  }
  for (const char* name : {"chord_c", "chord_e", "chord_g", "chord_high_c"}) {
    std::string file = std::string("Library/") + name + ".mp3";
    // lame's tag follows the stream as side data.
    EXPECT_THAT(Probe(file, "stream=codec_name,sample_rate,channels"), ::testing::StartsWith("mp3,44100,2"))
        << file;
    // atof stops at the newline and gives 0 for text that is no number, so an unreadable duration
    // fails the check below.
    double seconds = std::atof(Probe(file, "format=duration").c_str());
    EXPECT_NEAR(seconds, 1.5, 0.1) << file;
  }
}

}  // namespace
