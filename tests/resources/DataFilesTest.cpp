// The build's data files read by programs nobody here wrote: ffprobe and ffmpeg take
// damy.swf for a one-frame movie with its picture, damy.jpg for a JPEG, and every skin
// bitmap kind for a 24-bit BMP of its size.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/RunCommand.h"

namespace {

using testing_support::RunCommand;
using testing_support::ShellQuote;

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
  auto decoded = RunCommand("ffmpeg -v error -i " + ShellQuote(std::string(DIST_DATA) + "/damy.swf") +
                            " -f null - 2>&1");
  EXPECT_EQ(decoded.exitCode, 0);
  EXPECT_EQ(decoded.output, "");
}

// One bitmap of each kind and size; the skin tests load every number.
TEST(DataFilesTest, SkinBitmapsAre24BitBmpsOfTheirSize) {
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

}  // namespace
