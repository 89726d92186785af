// The main window with its folders apart, as an installed Frameweaver has them: it reads its
// data from the data folder, starts reelpress from the programs folder, and writes its preview,
// output work files, settings and work project in the writable folder alone.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "common/FixedText.h"
#include "frameweaver/project/OutputKind.h"
#include "frameweaver/project/ProjectFiles.h"
#include "frameweaver/project/SceneData.h"
#include "frameweaver/ui/FrameweaverDlg.h"
#include "frameweaver/ui/MainWindowLayout.h"
#include "platform/image/ImageCodec.h"
#include "platform/ui/RecordingUi.h"
#include "tests/frameweaver/ui/ProgramFolder.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::NativeOf;
using testing_support::TempFolder;
using testing_support::WaitFor;

// Runs one real WMV export through the window and compares the folder listings taken before and
// after it. SetUp fills the folders first, because the window is built in the test body from their
// paths. The recording Ui stands in for the user: the file dialog's answer is queued before the
// output command, and its messages are then polled for the end of the job. The source picture and
// the finished movie lie in a fourth folder, so neither counts as a write into the program's own.
bool Has(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class MainWindowFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::EnsureQtApplication();
    frameweaver_test::AddWindowData(data_, DIST_DATA);
    std::filesystem::create_symlink(REELPRESS, NativeOf(programs_.File("reelpress")));
    // Used before: no dialog opens at the start. A small show keeps the output short.
    frameweaver_test::WriteUsedBeforeSettings(writable_);
    auto show = std::make_unique<ProjectData>();
    show->stage_width = 160;
    show->stage_height = 120;
    show->scene_count = 1;
    SetSceneDefaults(show->Scene(0));
    // One pixel for each point of the 160 x 120 stage set above.
    std::vector<uint32_t> pixels(160 * 120, 0x2080C0);
    own_.Write("p.jpg", platform::EncodeJpeg(pixels, 160, 120, 90).value());
    SetFixedText(show->Scene(0).image_file, own_.File("p.jpg"));
    show->Scene(0).duration_ms = 1000;
    // A fatal failure here keeps the test body from running without a project.
    ASSERT_TRUE(SaveLocalProject(writable_.File("work.fwb"), *show));
  }

  TempFolder data_, programs_, writable_, own_;
  platform::RecordingUi ui_;
  // Declared after ui_, so it is destroyed before the Ui it was given.
  platform::ScopedUi scope_{ui_};
};

TEST_F(MainWindowFoldersTest, ReadsTheDataFolderRunsReelpressBesideItAndWritesOnlyInTheWritableFolder) {
  // Listed before the window exists, so files made by its construction count too.
  const std::vector<std::string> dataBefore = data_.AllFiles();
  const std::vector<std::string> programsBefore = programs_.AllFiles();

  auto window = std::make_unique<CFrameweaverDlg>(ProgramFolders{data_.Path(), programs_.Path(), writable_.Path()});
  window->show();
  // Both conditions matter: a preview must have been shown and no newer one may be outstanding.
  ASSERT_TRUE(WaitFor([&] { return window->ShownPreview() > 0 && !window->PreviewPending(); }, 60000));
  EXPECT_TRUE(writable_.Has("tmp.swf"));

  ui_.fileAnswers.push_back(platform::FileDialogResult{own_.File("movie.wmv"), OUTPUT_WMV});
  window->RunCommand(CMD_OUTPUT);
  ASSERT_TRUE(WaitFor([&] { return Has(ui_.MessageTexts(), "出力が完了しました。"); }, 120000))
      << testing::PrintToString(ui_.MessageTexts());
  // Closed and destroyed before the checks, so that anything written on closing is compared as
  // well.
  window->done(0);
  window.reset();

  // csv=p=0 drops the section name, leaving just the codec and a newline.
  auto probe = testing_support::RunCommand("ffprobe -v error -select_streams v:0 -show_entries stream=codec_name "
                                           "-of csv=p=0 " + testing_support::ShellQuote(NativeOf(own_.File("movie.wmv"))));
  EXPECT_EQ(probe.output, "wmv2\n");
  EXPECT_TRUE(writable_.Has("setup.ini"));
  EXPECT_TRUE(writable_.Has("work.fwb"));
  EXPECT_TRUE(std::filesystem::is_directory(NativeOf(writable_.File("temp"))));
  EXPECT_EQ(data_.AllFiles(), dataBefore);
  EXPECT_EQ(programs_.AllFiles(), programsBefore);
}

}  // namespace
