// frameweaver-cli phonevideo, run as a user would run it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/media/MediaTestTools.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::RunCapture;
using testing_support::TempFolder;

// Takes one second of video through both programs. Each step needs the file made by the one
// before, so the set-up steps use ASSERT and stop the test on failure.
TEST(PhoneVideoCommandTest, ConvertsReelpressOutputIntoTheNamedFile) {
  TempFolder folder;
  std::string avi = folder.File("show.avi"), wmv = folder.File("show.wmv"), out = folder.File("phone.3g2");
  ASSERT_TRUE(testing_support::MakeFrameweaverAvi(avi, "testsrc=s=96x64", 1));
  ASSERT_EQ(RunCapture({REELPRESS, avi, wmv, "96", "64", "96", "64"}).exitCode, 0);
  ASSERT_EQ(RunCapture({FRAMEWEAVER_CLI, "phonevideo", wmv, out, "48", "32"}).exitCode, 0);
  auto probed = testing_support::Probe(out, "format_tags=major_brand:stream=width,height,nb_frames");
  EXPECT_EQ(probed["TAG:major_brand"], "3g2a");
  EXPECT_EQ(probed["width"], "48");
  EXPECT_EQ(probed["height"], "32");
  // At 12 fps the last picture starts at 11/12 s, which is slot 13 at 15 fps, so slots 0 to 13
  // give 14 frames.
  EXPECT_EQ(probed["nb_frames"], "14");
  EXPECT_EQ(testing_support::DecodeProblems(out), "");
  // The full listing also shows that no temporary file stays behind.
  EXPECT_EQ(folder.AllFiles(), (std::vector<std::string>{"phone.3g2", "show.avi", "show.wmv"}));
}

TEST(PhoneVideoCommandTest, BadArgumentsAndInputsFailWithoutAFile) {
  TempFolder folder;
  folder.WriteText("notes.wmv", "not a video\n");
  std::string in = folder.File("notes.wmv"), out = folder.File("out.3gp");
  // The first six rows break the argument rules: a missing height, a wrong extension, an odd
  // width, a zero, trailing text and an unturned portrait size. The last two are well formed and
  // must fail on the input itself.
  const std::vector<std::vector<std::string>> cases = {
      {in, out, "64"},
      {in, folder.File("out.mp4"), "64", "48"},
      {in, out, "63", "48"},
      {in, out, "64", "0"},
      {in, out, "64", "48x"},
      {in, out, "48", "64", "--portrait"},  // a portrait stage is stored turned, wider than high
      {in, out, "64", "48"},
      {folder.File("missing.wmv"), out, "64", "48"},
  };
  for (const auto& words : cases) {
    std::vector<std::string> command = {FRAMEWEAVER_CLI, "phonevideo"};
    command.insert(command.end(), words.begin(), words.end());
    testing_support::ToolOutput result = RunCapture(command);
    // The last word labels a failing row in the output.
    EXPECT_EQ(result.exitCode, 1) << words.back();
    EXPECT_FALSE(result.text.empty()) << words.back();
  }
  EXPECT_EQ(folder.AllFiles(), (std::vector<std::string>{"notes.wmv"}));
}

}  // namespace
