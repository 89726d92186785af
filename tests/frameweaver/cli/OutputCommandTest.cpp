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
#include "tests/support/ForgedPictures.h"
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

// Frames of noise, one each, make a video far larger than its sound track: a limit between
// the two stops the job in the encoder's writes, which end with the job's message and no file,
// neither the video nor its part file, and an empty temp folder.
TEST_F(OutputCommandTest, AFileSizeLimitStopsAVideoWithNoFileLeft) {
  constexpr size_t LIMIT_KIB = 300;
  auto project = std::make_unique<ProjectData>();
  project->stage_width = 640;
  project->stage_height = 480;
  uint32_t state = 12345;
  std::vector<std::string> inputs = {"noise.fwb"};
  for (int i = 0; i < 3; ++i) {
    std::vector<uint32_t> noise(640 * 480);
    for (uint32_t& pixel : noise) pixel = (state = state * 1103515245u + 12345u) >> 8;
    std::string name = "noise" + std::to_string(i) + ".jpg";
    dir_.Write(name, platform::EncodeJpeg(noise, 640, 480, 95).value());
    inputs.push_back(name);
    SceneData& scene = project->Scene(project->scene_count++);
    SetSceneDefaults(scene);
    SetFixedText(scene.image_file, dir_.File(name));
    scene.effect = 0;
    scene.duration_ms = 83;
  }
  ASSERT_TRUE(SaveLocalProject(dir_.File("noise.fwb"), *project));
  inputs.insert(inputs.end(), {"odd.fwb", "p.jpg", "show.fwb"});
  for (const char* out : {"movie.mp4", "movie.webm"}) {
    auto run = RunCommand("cd " + ShellQuote(NativeOf(program_.Path())) + " && ulimit -f " + std::to_string(LIMIT_KIB) +
                          " && trap '' XFSZ && exec " +
                          ShellQuote(FRAMEWEAVER_CLI) + " output " + ShellQuote(NativeOf(dir_.File("noise.fwb"))) +
                          " " + ShellQuote(NativeOf(dir_.File(out))) + " 2>&1 >/dev/null");
    EXPECT_EQ(run.exitCode, 1) << out << run.output;
    EXPECT_NE(run.output.find("CFrameweaverDlg::ErrorMsg"), std::string::npos) << run.output;
    EXPECT_EQ(program_.AllFiles(), std::vector<std::string>{"reelpress"}) << out;
    EXPECT_EQ(dir_.AllFiles(), inputs) << out;
    // Without the limit the same show is made, and larger than the limit.
    ASSERT_EQ(Output("noise.fwb", out, "").exitCode, 0) << out;
    EXPECT_GT(dir_.Read(out).size(), LIMIT_KIB * 1024) << out;
    std::filesystem::remove(NativeOf(dir_.File(out)));
  }
}

// --crf and --preset take the kind's limits and names, and only for MP4 and WebM. An MP4 of
// the fastest preset is of the Constrained Baseline profile (no B-frames, no CABAC) and
// x264 notes the rate factor in it.
TEST_F(OutputCommandTest, VideoOptionsAreCheckedAndTaken) {
  const std::pair<const char*, const char*> refused[] = {
      {"movie.mp4", "--crf 52"},      {"movie.webm", "--crf 64"},        {"movie.mp4", "--crf -1"},
      {"movie.mp4", "--crf 2x"},      {"movie.mp4", "--preset quick"},   {"movie.avi", "--crf 20"},
      {"movie.3gp", "--preset fast"},
  };
  for (const auto& [out, flags] : refused) {
    EXPECT_EQ(Output("show.fwb", out, flags).exitCode, 1) << out << " " << flags;
    EXPECT_FALSE(dir_.Has(out)) << out << " " << flags;
  }
  ASSERT_EQ(Output("show.fwb", "fast.mp4", "--crf 30 --preset ultrafast").exitCode, 0);
  auto probe = RunCommand("ffprobe -v error -select_streams v -show_entries stream=profile -of csv=p=0 " +
                          ShellQuote(NativeOf(dir_.File("fast.mp4"))));
  EXPECT_EQ(probe.output, "Constrained Baseline\n");
  std::vector<uint8_t> bytes = dir_.Read("fast.mp4");
  EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("crf=30.0"), std::string::npos);
  EXPECT_EQ(Output("show.fwb", "slow.webm", "--crf 63 --preset veryslow").exitCode, 0);
  EXPECT_EQ(Output("show.fwb", "movie.mp4", "").exitCode, 0);
  EXPECT_EQ(RunCommand("ffprobe -v error -select_streams v -show_entries stream=profile -of csv=p=0 " +
                       ShellQuote(NativeOf(dir_.File("movie.mp4"))))
                .output,
            "High\n");
}

TEST_F(OutputCommandTest, RefusalsAndUnknownKindsFail) {
  EXPECT_EQ(Output("odd.fwb", "movie.3gp", "--server-conversion on").exitCode, 1);
  EXPECT_FALSE(dir_.Has("movie.3gp"));
  EXPECT_EQ(Output("show.fwb", "movie.mov", "").exitCode, 1);
  EXPECT_EQ(Output("none.fwb", "movie.avi", "").exitCode, 1);
}

// One colour per scene, so that every frame tells which picture it shows.
class OutputFromElsewhereTest : public ::testing::Test {
 protected:
  static constexpr uint32_t COLOURS[] = {0x0000E0, 0x00E000, 0xE00000};

  // A show of one still frame per picture, its pictures at these paths.
  void SaveShow(const std::string& path, const std::vector<std::string>& pictures) {
    auto project = std::make_unique<ProjectData>();
    project->stage_width = 240;
    project->stage_height = 320;
    for (const std::string& picture : pictures) {
      SceneData& scene = project->Scene(project->scene_count++);
      SetSceneDefaults(scene);
      SetFixedText(scene.image_file, picture);
      scene.effect = 0;
      scene.duration_ms = 83;
    }
    ASSERT_TRUE(SaveLocalProject(path, *project));
  }

  // Runs frameweaver-cli in a folder; standard output and standard error together.
  testing_support::CommandResult Cli(const TempFolder& in, const std::string& words) {
    return RunCommand("cd " + ShellQuote(NativeOf(in.Path())) + " && " + ShellQuote(FRAMEWEAVER_CLI) + " " + words +
                      " 2>&1");
  }

  // The centre pixel of each frame of an AVI, as ffmpeg decodes it.
  std::vector<uint32_t> FrameCentres(const std::string& avi) {
    auto rgb = RunCommand("ffmpeg -v error -i " + ShellQuote(NativeOf(avi)) + " -vf crop=1:1:120:160 -f rawvideo -pix_fmt rgb24 -");
    std::vector<uint32_t> centres;
    for (size_t i = 0; i + 2 < rgb.output.size(); i += 3) {
      auto byte = [&](size_t k) { return static_cast<uint32_t>(static_cast<uint8_t>(rgb.output[i + k])); };
      centres.push_back(byte(2) << 16 | byte(1) << 8 | byte(0));
    }
    return centres;
  }

  static bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 8) return false;
    }
    return true;
  }

  platform::RecordingUi ui_;
  platform::ScopedUi scope_{ui_};
  TempFolder work_, elsewhere_;
};

TEST_F(OutputFromElsewhereTest, AProjectUnpackedIntoARelativeFolderWorksFromAnyFolder) {
  std::vector<std::string> pictures;
  for (int i = 0; i < 3; ++i) {
    std::string name = "p" + std::to_string(i) + ".jpg";
    work_.Write("src/" + name, platform::EncodeJpeg(std::vector<uint32_t>(240 * 320, COLOURS[i]), 240, 320, 90).value());
    pictures.push_back(work_.File("src/" + name));
  }
  SaveShow(work_.File("show.fwb"), pictures);
  ASSERT_EQ(Cli(work_, "pack show.fwb show.fwx").exitCode, 0);
  auto unpacked = Cli(work_, "unpack show.fwx rel_unpacked");
  ASSERT_EQ(unpacked.exitCode, 0) << unpacked.output;

  auto project = std::make_unique<ProjectData>();
  ASSERT_TRUE(LoadLocalProject(work_.File("rel_unpacked/show.fwb"), *project));
  EXPECT_EQ(FixedText(project->Scene(0).image_file), work_.File("rel_unpacked/p0.jpg"));

  auto run = Cli(elsewhere_, "output " + ShellQuote(NativeOf(work_.File("rel_unpacked/show.fwb"))) + " movie.avi");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  std::vector<uint32_t> centres = FrameCentres(elsewhere_.File("movie.avi"));
  ASSERT_EQ(centres.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Near(centres[size_t(i)], COLOURS[i])) << i << ": " << std::hex << centres[size_t(i)];

  // Once more over that movie: the backup notice is no error.
  run = Cli(elsewhere_, "output " + ShellQuote(NativeOf(work_.File("rel_unpacked/show.fwb"))) + " movie.avi");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("movie.avi.bak"), std::string::npos) << run.output;
}

TEST_F(OutputFromElsewhereTest, MissingPicturesMakeTheOutputFailAndSayHowManyErrors) {
  work_.Write("there.jpg", platform::EncodeJpeg(std::vector<uint32_t>(240 * 320, COLOURS[0]), 240, 320, 90).value());
  SaveShow(work_.File("show.fwb"), {work_.File("there.jpg"), work_.File("gone.jpg")});
  auto run = Cli(elsewhere_, "output " + ShellQuote(NativeOf(work_.File("show.fwb"))) + " movie.avi");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output.find(platform::Cp932ToUtf8("出力が完了しました。").value()), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("gone.jpg"), std::string::npos) << run.output;
  // The missing file's path and the general error that follows it.
  EXPECT_NE(run.output.find("2 error messages were shown during the output"), std::string::npos) << run.output;
  // The job ran to its end all the same: the movie is there, the scene shown as background.
  EXPECT_EQ(FrameCentres(elsewhere_.File("movie.avi")).size(), 2u);
}

// A 4-bit BMP whose header claims more bytes than the file has, as a scene picture at its own
// size: the picture is reported and left out, the movie made all the same.
TEST_F(OutputFromElsewhereTest, ABmpWhoseHeaderRunsPastItsFileIsReportedNotFollowed) {
  work_.Write("forged.bmp", testing_support::BmpWithHeaderSize(1000, 502));
  SaveShow(work_.File("show.fwb"), {work_.File("forged.bmp")});
  auto run = Cli(elsewhere_, "output " + ShellQuote(NativeOf(work_.File("show.fwb"))) + " movie.swf");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("forged.bmp"), std::string::npos) << run.output;
  EXPECT_TRUE(elsewhere_.Has("movie.swf"));
}

}  // namespace
