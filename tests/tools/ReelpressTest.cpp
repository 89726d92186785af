// reelpress, run the way the output job runs it: IN.avi OUT.wmv W H W H.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/avifile/AviWriter.h"
#include "tests/platform/media/MediaTestTools.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::DecodedFrameCount;
using testing_support::DecodeProblems;
using testing_support::MakeFrameweaverAvi;
using testing_support::PacketTimes;
using testing_support::Probe;
using testing_support::RunCapture;
using testing_support::TempFolder;

// Puts the tool's path in front of the arguments, so an empty list runs it with none. The captured
// exit code and text are all the tests see of a run: 0 for success, 2 for refused arguments, 1 for
// a failed conversion.
testing_support::ToolOutput Reelpress(const std::vector<std::string>& args) {
  std::vector<std::string> words = {REELPRESS};
  words.insert(words.end(), args.begin(), args.end());
  return RunCapture(words);
}

// The sound encoder starts before zero; the pictures must still start at zero.
TEST(ReelpressTest, WritesWmv2AndWmaWithThePicturesFromTimeZero) {
  TempFolder folder;
  std::string avi = folder.File("show.avi"), wmv = folder.File("show.wmv");
  // Two seconds at 12 frames a second, hence the 24 frames expected below. The first size passed
  // to the tool is that of the AVI's pictures, the second that of the WMV.
  ASSERT_TRUE(MakeFrameweaverAvi(avi, "testsrc=s=64x48", 2));
  ASSERT_EQ(Reelpress({avi, wmv, "64", "48", "32", "24"}).exitCode, 0);
  auto video = Probe(wmv, "stream=codec_name,width,height", "v:0");
  EXPECT_EQ(video["codec_name"], "wmv2");
  EXPECT_EQ(video["width"], "32");
  EXPECT_EQ(video["height"], "24");
  EXPECT_EQ(Probe(wmv, "stream=codec_name,channels,sample_rate", "a:0"),
            (std::map<std::string, std::string>{{"codec_name", "wmav2"}, {"channels", "2"}, {"sample_rate", "44100"}}));
  std::vector<double> times = PacketTimes(wmv, "v:0", 3);
  // Stops here on a short list, since the lines below index three times.
  ASSERT_EQ(times.size(), 3u);
  // Zero has to be exact. The later times get a tolerance because the WMV container counts in
  // milliseconds: 1/12 s is 0.08333 and can only be stored as about 0.083.
  EXPECT_EQ(times[0], 0.0);
  EXPECT_NEAR(times[1], 1 / 12.0, 0.001);
  EXPECT_NEAR(times[2], 2 / 12.0, 0.001);
  EXPECT_EQ(DecodeProblems(wmv), "");
  EXPECT_EQ(DecodedFrameCount(wmv), "24");
  EXPECT_EQ(folder.AllFiles(), (std::vector<std::string>{"show.avi", "show.wmv"}));
  struct stat made {}, beside {};
  ASSERT_EQ(::stat(wmv.c_str(), &made), 0);
  ASSERT_EQ(::stat(avi.c_str(), &beside), 0);
  // The AVI beside it, written in the same folder, gives the expected mode, so the check holds
  // under whatever umask the test runs with. The mask drops the file type bits.
  EXPECT_EQ(made.st_mode & 0777, beside.st_mode & 0777);  // not the private mode of a temporary file
}

TEST(ReelpressTest, AnAviWithoutSoundGivesAWmvWithoutSound) {
  TempFolder folder;
  std::string avi = folder.File("quiet.avi"), wmv = folder.File("quiet.wmv");
  ASSERT_TRUE(MakeFrameweaverAvi(avi, "testsrc=s=64x48", 1, false));
  ASSERT_EQ(Reelpress({avi, wmv, "64", "48", "64", "48"}).exitCode, 0);
  // No stream is selected here, unlike "v:0" above, so the probe is not limited to the pictures.
  EXPECT_EQ(Probe(wmv, "stream=codec_type,width"), (std::map<std::string, std::string>{{"codec_type", "video"}, {"width", "64"}}));
  EXPECT_EQ(DecodedFrameCount(wmv), "12");
}

// A slide show repeats most frames, and a repeated frame reuses the converted picture: a
// frame that differs in a small corner only is still a new picture, and so is the frame
// after it.
TEST(ReelpressTest, AFrameDifferingInOneCornerIsNotTakenForARepeat) {
  // Frame 6 of 12 has unchanged frames on both sides, so a wrong reuse shows either way: a black
  // picture kept at frame 6, or the white box kept at frame 7.
  constexpr int WIDTH = 64, HEIGHT = 48, CHANGED = 6;
  const std::pair<const char*, int> corners[] = {{"top left", 0}, {"bottom right", 56}};
  for (const auto& [corner, x] : corners) {
    TempFolder folder;
    std::string avi = folder.File("show.avi"), wmv = folder.File("show.wmv");
    // For x 56 this gives 56 * 48 / 64 = 42: the box fills columns 56 to 63 and rows 42 down to
    // the bottom edge.
    int y = x * HEIGHT / WIDTH;
    // The box is drawn only while the frame number n equals CHANGED. The quotes keep the comma
    // inside eq() from ending the filter.
    ASSERT_TRUE(MakeFrameweaverAvi(avi, "color=c=black:s=64x48,drawbox=x=" + std::to_string(x) + ":y=" +
                                            std::to_string(y) + ":w=8:h=8:color=white:t=fill:enable='eq(n," +
                                            std::to_string(CHANGED) + ")'",
                                   1, false));
    ASSERT_EQ(Reelpress({avi, wmv, "64", "48", "64", "48"}).exitCode, 0);
    std::string gray = folder.File("show.gray");
    // Raw gray output is one byte a pixel with no headers, so the size check below also proves
    // that 12 whole frames came out and makes the offsets computable.
    ASSERT_TRUE(testing_support::RunFfmpeg({"-i", wmv, "-f", "rawvideo", "-pix_fmt", "gray", gray})) << corner;
    std::vector<uint8_t> luma = folder.Read("show.gray");
    ASSERT_EQ(luma.size(), static_cast<size_t>(WIDTH * HEIGHT * 12)) << corner;
    for (int frame = 0; frame < 12; ++frame) {
      // Reads the pixel 4 in from the box's corner, away from edges that lossy coding blurs.
      // Bottom right in frame 6: 6 * 3072 + 46 * 64 + 60 = 21436.
      int box = luma[static_cast<size_t>(frame * WIDTH * HEIGHT + (y + 4) * WIDTH + x + 4)];
      if (frame == CHANGED) {
        // The limits lie well inside black and white because WMV2 does not keep exact values.
        EXPECT_GT(box, 100) << corner << ", frame " << frame;
      } else {
        EXPECT_LT(box, 60) << corner << ", frame " << frame;
      }
    }
  }
}

// An AVI laid out as the output job lays it out: 12 fps pictures of 64 x 48, one chunk
// each, then a tone as 16-bit stereo PCM after them. pictures[i] is the picture of frame i
// (a shade); with emptyRepeats a frame showing the picture before is an empty chunk, but
// for the last.
void WriteShowAvi(const std::string& path, const std::vector<int>& pictures, bool emptyRepeats) {
  constexpr int WIDTH = 64, HEIGHT = 48, RATE = 44100;
  auto avi = platform::AviWriter::Create(path);
  ASSERT_TRUE(avi);
  auto put = [](std::vector<uint8_t>& bytes, size_t at, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
  };
  platform::AviStreamHeader video;
  video.fccType = platform::STREAM_VIDEO;
  video.fccHandler = platform::FourCC("DIB ");
  video.rate = 12;
  video.frameRight = WIDTH;
  video.frameBottom = HEIGHT;
  std::vector<uint8_t> info(40, 0);
  put(info, 0, 40, 4);
  put(info, 4, WIDTH, 4);
  put(info, 8, HEIGHT, 4);
  put(info, 12, 1, 2);
  put(info, 14, 24, 2);
  put(info, 20, WIDTH * HEIGHT * 3, 4);
  int pictureStream = avi->AddStream(video, info);
  for (size_t frame = 0; frame < pictures.size(); ++frame) {
    bool repeat = frame > 0 && pictures[frame] == pictures[frame - 1] && frame + 1 < pictures.size();
    std::vector<uint8_t> pixels(WIDTH * HEIGHT * 3);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(pictures[frame] * 40 + i % 97);
    bool written = emptyRepeats && repeat ? avi->Write(pictureStream, {}, 1, 0)
                                          : avi->Write(pictureStream, pixels, 1, platform::AVIIF_KEYFRAME);
    ASSERT_TRUE(written);
  }
  platform::AviStreamHeader sound;
  sound.fccType = platform::STREAM_AUDIO;
  sound.scale = 4;
  sound.rate = RATE * 4;
  sound.sampleSize = 4;
  std::vector<uint8_t> format(16, 0);
  put(format, 0, 1, 2);  // PCM
  put(format, 2, 2, 2);
  put(format, 4, RATE, 4);
  put(format, 8, RATE * 4, 4);
  put(format, 12, 4, 2);
  put(format, 14, 16, 2);
  int soundStream = avi->AddStream(sound, format);
  size_t samples = pictures.size() * RATE / 12;
  for (size_t start = 0; start < samples; start += RATE / 10) {
    size_t count = std::min<size_t>(RATE / 10, samples - start);
    std::vector<uint8_t> pcm(count * 4);
    for (size_t i = 0; i < count; ++i) {
      double wave = 8000 * std::sin(static_cast<double>(start + i) * 0.06);
      auto value = static_cast<uint16_t>(static_cast<int16_t>(wave));
      put(pcm, i * 4, value, 2);
      put(pcm, i * 4 + 2, value, 2);
    }
    ASSERT_TRUE(avi->Write(soundStream, pcm, static_cast<uint32_t>(count), platform::AVIIF_KEYFRAME));
  }
  ASSERT_TRUE(avi->Close());
}

// The output job leaves a repeated frame empty in the AVI it alone reads: the picture before
// held on. The WMV is the same byte for byte as from an AVI holding every frame whole, with
// a picture held past the ten seconds that the ASF writer would otherwise let the sound run
// ahead of the pictures.
TEST(ReelpressTest, EmptyChunksAreThePictureBeforeHeldOn) {
  std::vector<int> pictures = {0, 1, 1, 1, 2};
  pictures.insert(pictures.end(), 12 * 11, 3);
  pictures.insert(pictures.end(), {4, 4, 1, 1, 1});
  TempFolder folder;
  WriteShowAvi(folder.File("whole.avi"), pictures, false);
  WriteShowAvi(folder.File("empty.avi"), pictures, true);
  for (const char* name : {"whole", "empty"}) {
    std::string avi = folder.File(std::string(name) + ".avi"), wmv = folder.File(std::string(name) + ".wmv");
    testing_support::ToolOutput result = Reelpress({avi, wmv, "64", "48", "64", "48"});
    ASSERT_EQ(result.exitCode, 0) << name << ": " << result.text;
    EXPECT_EQ(DecodedFrameCount(wmv), std::to_string(pictures.size())) << name;
  }
  // 2 + 131 + 1 + 1 repeats are empty; the last frame is whole.
  EXPECT_EQ(folder.Read("whole.avi").size() - folder.Read("empty.avi").size(), 135u * 64 * 48 * 3);
  EXPECT_TRUE(folder.Read("empty.wmv") == folder.Read("whole.wmv"));
}

TEST(ReelpressTest, BadArgumentsAreRefusedWithUsage) {
  TempFolder folder;
  std::string avi = folder.File("show.avi"), wmv = folder.File("show.wmv");
  ASSERT_TRUE(MakeFrameweaverAvi(avi, "testsrc=s=64x48", 0.5, false));
  // The input is a good AVI, so only the arguments can cause the refusal: first wrong counts, then
  // an odd width, a zero, a negative, trailing letters and a width too large.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {avi, wmv, "64", "48", "64"},
      {avi, wmv, "64", "48", "64", "48", "extra"},
      {avi, wmv, "64", "48", "63", "48"},
      {avi, wmv, "64", "48", "64", "0"},
      {avi, wmv, "64", "48", "64", "-48"},
      {avi, wmv, "64", "48", "64", "48px"},
      {avi, wmv, "64", "48", "8192", "48"},
  };
  for (const auto& args : cases) {
    testing_support::ToolOutput result = Reelpress(args);
    EXPECT_EQ(result.exitCode, 2) << args.size();
    EXPECT_NE(result.text.find("usage: reelpress"), std::string::npos);
  }
  // The output must not even have been created.
  EXPECT_EQ(folder.AllFiles(), (std::vector<std::string>{"show.avi"}));
}

// A failed run says why, exits 1 and leaves an earlier file of the output's name as it was.
TEST(ReelpressTest, BadInputsFailAndLeaveTheOutputAlone) {
  TempFolder folder;
  folder.WriteText("notes.avi", "This is a shopping list, not a video.\n");
  ASSERT_TRUE(testing_support::RunFfmpeg({"-f", "lavfi", "-i", "sine=d=1", "-c:a", "wmav2", folder.File("sound.wmv")}));
  ASSERT_TRUE(MakeFrameweaverAvi(folder.File("whole.avi"), "testsrc=s=64x48", 2));
  std::vector<uint8_t> whole = folder.Read("whole.avi");
  // Two kinds of cut, at two thirds of the bytes and before a chosen picture. Both must be
  // reported as damage, not converted into a shorter show.
  folder.Write("cut.avi", std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(whole.size() * 2 / 3)));
  folder.Write("between.avi", testing_support::CutBeforePicture(whole, 20));
  // All five runs below share this output name, so one check after the loop covers them all.
  folder.WriteText("out.wmv", "an earlier file");
  struct Case {
    const char* input;
    const char* says;
  } cases[] = {
      {"missing.avi", "No such file"},
      {"notes.avi", "not a video file"},
      {"sound.wmv", "has no video"},
      {"cut.avi", "damaged"},
      {"between.avi", "damaged"},
  };
  for (const Case& c : cases) {
    testing_support::ToolOutput result = Reelpress({folder.File(c.input), folder.File("out.wmv"), "64", "48", "64", "48"});
    EXPECT_EQ(result.exitCode, 1) << c.input;
    EXPECT_NE(result.text.find(c.says), std::string::npos) << c.input << ": " << result.text;
  }
  std::vector<uint8_t> earlier = folder.Read("out.wmv");
  EXPECT_EQ(std::string(earlier.begin(), earlier.end()), "an earlier file");
  // A pipe (as a device would) of the output's name keeps its place.
  ASSERT_EQ(::mkfifo(folder.File("pipe.wmv").c_str(), 0600), 0);
  // The input is good, so only the output's kind can fail the run. Nothing reads the pipe: a plain
  // open for writing would wait for a reader and hang the test.
  testing_support::ToolOutput piped = Reelpress({folder.File("whole.avi"), folder.File("pipe.wmv"), "64", "48", "64", "48"});
  EXPECT_EQ(piped.exitCode, 1);
  EXPECT_NE(piped.text.find("not a regular file"), std::string::npos) << piped.text;
  struct stat kept {};
  ASSERT_EQ(::stat(folder.File("pipe.wmv").c_str(), &kept), 0);
  // Renaming a finished file over the pipe would leave a regular file here.
  EXPECT_TRUE(S_ISFIFO(kept.st_mode));
  // The listing shows regular files: no part file is left.
  EXPECT_EQ(folder.AllFiles(), (std::vector<std::string>{"between.avi", "cut.avi", "notes.avi", "out.wmv", "sound.wmv", "whole.avi"}));
}

}  // namespace
