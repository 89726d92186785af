/*
 * Converts small generated videos to 3GP and 3G2 and inspects the results with outside probing and
 * decoding tools. Most tests call ConvertToPhoneVideo, which names the output after the input;
 * others drive PhoneVideoConverter directly, setting its options before Convert, to choose the
 * path or size themselves. Both return 1 on success and 0 otherwise, so the reason for a failure
 * is read from the recording UI. The last tests check the path and frame size helpers without any
 * video.
 */
#include "frameweaver/phonevideo/PhoneVideoConverter.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "frameweaver/project/ProjectData.h"
#include "platform/ui/RecordingUi.h"
#include "tests/platform/media/MediaTestTools.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::DecodeProblems;
using testing_support::MakeFrameweaverAvi;
using testing_support::Probe;
using testing_support::RunCapture;
using testing_support::TempFolder;

// A show's WMV as the output job has it: Frameweaver's AVI passed through reelpress.
std::string MakeShowWmv(const TempFolder& folder, const std::string& name, int width, int height, double seconds) {
  std::string avi = folder.File(name + ".avi");
  std::string wmv = folder.File(name + ".wmv");
  std::string size = std::to_string(width) + "x" + std::to_string(height);
  // These are EXPECT checks because ASSERT cannot be used in a function that returns a value. A
  // failed step is recorded, and the path is returned all the same.
  EXPECT_TRUE(MakeFrameweaverAvi(avi, "testsrc=s=" + size, seconds));
  std::string w = std::to_string(width), h = std::to_string(height);
  EXPECT_EQ(RunCapture({REELPRESS, avi, wmv, w, h, w, h}).exitCode, 0);
  return wmv;
}

// Gives each test its own empty folder and its own message list. ui_ comes before scope_, which
// refers to it.
class ConverterTest : public ::testing::Test {
 protected:
  platform::RecordingUi ui_;
  platform::ScopedUi scope_{ui_};
  TempFolder folder_;
};

// 24 pictures at 12 fps, the last at 1.917 s: slots 0 ... 28 of 1/15 s.
TEST_F(ConverterTest, AShowWmvBecomesA3gpAndA3g2BesideIt) {
  // The source is twice the phone size on each side, so the conversion has to scale as well.
  std::string wmv = MakeShowWmv(folder_, "show", 128, 96, 2);
  struct Case {
    int kind;
    const char* name;
    const char* brand;
  } cases[] = {{OUTPUT_3GP, "show.3gp", "mmp4"}, {OUTPUT_3G2, "show.3g2", "3g2a"}};
  for (const Case& c : cases) {
    // The output path is not passed in: it is the WMV's path with the extension of the kind.
    ASSERT_EQ(ConvertToPhoneVideo(c.kind, wmv, PHONE_VIDEO_TITLE, {64, 48}), 1) << c.name;
    std::string made = folder_.File(c.name);
    ASSERT_TRUE(folder_.Has(c.name));
    EXPECT_EQ(Probe(made, "format_tags=major_brand")["TAG:major_brand"], c.brand);
    auto video = Probe(made, "stream=codec_type,codec_name,width,height,r_frame_rate,nb_frames,duration");
    EXPECT_EQ(video["codec_type"], "video") << c.name;  // one stream, and it is video
    EXPECT_EQ(video["codec_name"], "mpeg4");
    EXPECT_EQ(video["width"], "64");
    EXPECT_EQ(video["height"], "48");
    EXPECT_EQ(video["r_frame_rate"], "15/1");
    EXPECT_EQ(video["nb_frames"], "29");
    // 29 frames of 1/15 s last 1.933 s, a little less than the 2 s of the source.
    EXPECT_NEAR(std::stod(video["duration"]), 29 / 15.0, 1e-3);
    EXPECT_EQ(DecodeProblems(made), "") << c.name;
    // Decoding counts the pictures really present, while nb_frames above is what the file
    // declares.
    EXPECT_EQ(testing_support::DecodedFrameCount(made), "29");
  }
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_FALSE(ui_.titles.empty());
}

// Odd sides cannot be YV12: the pictures come as RGB24 and are converted here.
TEST_F(ConverterTest, AnOddSizedSourceGoesThroughTheRgbPath) {
  std::string avi = folder_.File("odd.avi");
  ASSERT_TRUE(MakeFrameweaverAvi(avi, "testsrc=s=65x49", 1, false));
  // Used directly because this test names its own output file and reads an AVI without the
  // reelpress step.
  PhoneVideoConverter converter;
  converter.SetConverterOptions(PhoneVideoOptions(CONTAINER_3GP, {32, 24}));
  std::string out = folder_.File("odd.3gp");
  ASSERT_EQ(converter.Convert(avi, out, PHONE_VIDEO_TITLE), 1);
  auto video = Probe(out, "stream=width,height,nb_frames");
  EXPECT_EQ(video["width"], "32");
  EXPECT_EQ(video["height"], "24");
  EXPECT_EQ(video["nb_frames"], "14");  // last picture at 11/12 s: slots 0 ... 13
  EXPECT_EQ(DecodeProblems(out), "");
}

TEST_F(ConverterTest, BadInputsAreToldAndLeaveNoFile) {
  folder_.WriteText("notes.wmv", "This is a shopping list, not a video.\n");
  ASSERT_TRUE(testing_support::RunFfmpeg({"-f", "lavfi", "-i", "sine=d=1", "-c:a", "wmav2", folder_.File("sound.wmv")}));
  ASSERT_TRUE(MakeFrameweaverAvi(folder_.File("whole.avi"), "testsrc=s=64x48", 2));
  std::vector<uint8_t> whole = folder_.Read("whole.avi");
  // Half the bytes are kept, so the start is still that of a real AVI while the rest is missing.
  folder_.Write("cut.avi", std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)));
  // Three pictures 100 s apart: five minutes of phone video from a few kilobytes.
  ASSERT_TRUE(testing_support::RunFfmpeg(
      {"-f", "lavfi", "-i", "testsrc=s=64x48:r=1/100", "-frames:v", "3", "-c:v", "mjpeg", folder_.File("slow.avi")}));
  // Each input fails for a different reason, and the text must tell them apart: no file, not a
  // video, sound only, cut short, and a frame rate of 0.01 fps.
  struct Case {
    const char* name;
    std::string message;
  } cases[] = {
      {"missing.wmv", "動画ファイルを開けません。"},
      {"notes.wmv", "動画ファイルではないため変換できません。"},
      {"sound.wmv", "映像が入っていないため変換できません。"},
      {"cut.avi", "動画ファイルが壊れているため変換できません。"},
      {"slow.avi", "フレームレートが1～120fpsの範囲外のため変換できません。"},
  };
  for (const Case& c : cases) {
    // Messages pile up in the shared recorder, so each round starts from an empty list and then
    // expects exactly one entry.
    ui_.messages.clear();
    std::string input = folder_.File(c.name);
    EXPECT_EQ(ConvertToPhoneVideo(OUTPUT_3GP, input, PHONE_VIDEO_TITLE, {64, 48}), 0) << c.name;
    EXPECT_EQ(ui_.MessageTexts(), (std::vector<std::string>{c.message + "[" + input + "]"})) << c.name;
  }
  // ".3g" matches both output extensions, so this covers either kind of leftover.
  for (const std::string& file : folder_.AllFiles()) EXPECT_EQ(file.find(".3g"), std::string::npos) << file;
}

TEST_F(ConverterTest, ASizeTheEncoderCannotTakeIsTold) {
  std::string avi = folder_.File("show.avi");
  ASSERT_TRUE(MakeFrameweaverAvi(avi, "testsrc=s=64x48", 0.5, false));
  std::string out = folder_.File("show.3gp");
  // A zero side, an odd side and a side that is too large. The options accept all of them, and the
  // refusal comes from Convert.
  for (auto [w, h] : {std::pair{0, 48}, {63, 48}, {64, 8192}}) {
    ui_.messages.clear();
    PhoneVideoConverter converter;
    converter.SetConverterOptions(PhoneVideoOptions(CONTAINER_3GP, {w, h}));
    EXPECT_EQ(converter.Convert(avi, out, PHONE_VIDEO_TITLE), 0) << w << "x" << h;
    // Here the message names the output file, unlike the input errors above, which name the input.
    EXPECT_EQ(ui_.MessageTexts(), (std::vector<std::string>{"この大きさの動画には変換できません。[" + out + "]"}));
  }
  EXPECT_FALSE(folder_.Has("show.3gp"));
}

TEST_F(ConverterTest, ACancelledConversionWritesNothingAndSaysNothing) {
  std::string avi = folder_.File("show.avi");
  ASSERT_TRUE(MakeFrameweaverAvi(avi, "testsrc=s=64x48", 1, false));
  // The flag is set before the call, so the conversion finds it raised from the start. It is
  // passed by pointer and must live until the call returns.
  std::atomic<bool> cancel{true};
  // A cancel returns 0 just like an error; only the absence of a message sets it apart.
  EXPECT_EQ(ConvertToPhoneVideo(OUTPUT_3GP, avi, PHONE_VIDEO_TITLE, {64, 48}, &cancel), 0);
  EXPECT_FALSE(folder_.Has("show.3gp"));
  EXPECT_TRUE(ui_.messages.empty());
}

// Only a dot after the last slash starts an extension. Without one the new extension is appended,
// so "my.shows/show" keeps its folder name.
TEST(PhoneVideoPathTest, TheExtensionOfTheFileNameIsReplaced) {
  EXPECT_EQ(PhoneVideoPath("out/show123.wmv", CONTAINER_3GP), "out/show123.3gp");
  EXPECT_EQ(PhoneVideoPath("show.wmv", CONTAINER_3G2), "show.3g2");
  EXPECT_EQ(PhoneVideoPath("my.shows/show", CONTAINER_3GP), "my.shows/show.3gp");
}

// The portrait flag decides, not the shape: 240x320 stays as it is while the flag is 0 and becomes
// 320x240 once it is set.
TEST(PhoneVideoFrameTest, APortraitStageIsTurned) {
  ProjectData project;
  project.stage_width = 240;
  project.stage_height = 320;
  PhoneVideoFrame frame = PhoneVideoFrameOf(project);
  EXPECT_EQ((std::tuple{frame.width, frame.height, frame.portrait}), (std::tuple{240, 320, false}));
  project.portrait = 1;
  frame = PhoneVideoFrameOf(project);
  EXPECT_EQ((std::tuple{frame.width, frame.height, frame.portrait}), (std::tuple{320, 240, true}));
}

}  // namespace
