// frameweaver-cli output: the real output job from the command line, converting here and
// through the service (fwservice on loopback, started by the test).

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "common/FixedText.h"
#include "frameweaver/project/ProjectFiles.h"
#include "platform/image/ImageCodec.h"
#include "platform/text/Cp932.h"
#include "platform/ui/RecordingUi.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/fwservice/FwServiceProcess.h"

namespace {

using testing_support::NativeOf;
using testing_support::RunCommand;
using testing_support::ShellQuote;
using testing_support::TempFolder;

class OutputCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("p.jpg", platform::EncodeJpeg(std::vector<uint32_t>(64 * 48, 0x2040C0), 64, 48, 90).value());
    auto project = std::make_unique<ProjectData>();
    project->stage_width = 240;
    project->stage_height = 320;
    project->server_convertible = 1;
    for (int32_t effect : {0, 12}) {
      SceneData& scene = project->Scene(project->scene_count++);
      SetSceneDefaults(scene);
      SetFixedText(scene.image_file, dir_.File("p.jpg"));
      scene.effect = effect;
    }
    ASSERT_TRUE(SaveLocalProject(dir_.File("show.fwb"), *project));
    project->server_convertible = 0;
    ASSERT_TRUE(SaveLocalProject(dir_.File("odd.fwb"), *project));
    std::filesystem::create_symlink(REELPRESS, NativeOf(program_.File("reelpress")));
  }

  // Runs the command in the program folder; standard output only.
  testing_support::CommandResult Output(const std::string& project, const std::string& out, const std::string& flags) {
    return RunCommand("cd " + ShellQuote(NativeOf(program_.Path())) + " && " + ShellQuote(FRAMEWEAVER_CLI) + " output " +
                      ShellQuote(NativeOf(dir_.File(project))) + " " + ShellQuote(NativeOf(dir_.File(out))) + " " + flags +
                      " 2>/dev/null");
  }

  std::string Probe(const std::string& name) {
    return RunCommand("ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,width,height -of csv=p=0 " +
                      ShellQuote(NativeOf(dir_.File(name))))
        .output;
  }

  TempFolder dir_, program_;
};

TEST_F(OutputCommandTest, ConvertsHereAndSaysSo) {
  auto run = Output("show.fwb", "movie.3gp", "--server-conversion off");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, platform::Cp932ToUtf8("出力が完了しました。").value() + "\n");
  EXPECT_EQ(Probe("movie.3gp"), "mpeg4,240,320\n");
  EXPECT_FALSE(dir_.Has("movie.avi"));
  EXPECT_FALSE(dir_.Has("movie.wmv"));
}

TEST_F(OutputCommandTest, ServerConversionGoesThroughTheService) {
  TempFolder data;
  testing_support::FwServiceProcess service(FWSERVICE, data.Path());
  ASSERT_TRUE(service.Ready());
  program_.WriteText("service.conf", "service = " + service.ServiceUrl() + "\ndelete = " + service.DeleteUrl() + "\n");

  auto run = Output("show.fwb", "movie.3g2", "--server-conversion on");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(Probe("movie.3g2"), "mpeg4,240,320\n");
  EXPECT_FALSE(dir_.Has("movie.avi"));  // the AVI went to the server and was deleted
  EXPECT_TRUE(data.AllFiles().empty());  // and the server's copy too
}

// The disk refuses to grow a file past 1 MiB (the limit set in the child, SIGXFSZ ignored so
// that the write fails instead of killing it): well inside the frames, or later for a short
// show, the job fails with its message and leaves neither a result nor a work file.
TEST_F(OutputCommandTest, AFailedDiskWriteLeavesNoResultAndNoWorkFiles) {
  for (const char* out : {"movie.avi", "movie.3gp"}) {
    auto run = RunCommand("cd " + ShellQuote(NativeOf(program_.Path())) + " && ulimit -f 2048 && trap '' XFSZ && exec " +
                          ShellQuote(FRAMEWEAVER_CLI) + " output " + ShellQuote(NativeOf(dir_.File("show.fwb"))) + " " +
                          ShellQuote(NativeOf(dir_.File(out))) + " --server-conversion off 2>&1 >/dev/null");
    EXPECT_EQ(run.exitCode, 1) << out << run.output;
    EXPECT_NE(run.output.find("CFrameweaverDlg::ErrorMsg"), std::string::npos) << run.output;
    std::vector<std::string> left = program_.AllFiles();
    std::erase_if(left, [](const std::string& file) { return file.rfind("temp/", 0) != 0; });
    EXPECT_TRUE(left.empty()) << out << ": " << (left.empty() ? "" : left.front());
    EXPECT_EQ(dir_.AllFiles(), (std::vector<std::string>{"odd.fwb", "p.jpg", "show.fwb"})) << out;
  }
}

TEST_F(OutputCommandTest, RefusalsAndUnknownKindsFail) {
  EXPECT_EQ(Output("odd.fwb", "movie.3gp", "--server-conversion on").exitCode, 1);
  EXPECT_FALSE(dir_.Has("movie.3gp"));
  EXPECT_EQ(Output("show.fwb", "movie.mov", "").exitCode, 1);
  EXPECT_EQ(Output("none.fwb", "movie.avi", "").exitCode, 1);
}

}  // namespace
