// frameweaver-cli frames: a project rendered to a video-only AVI that ffprobe reads, through
// kept frame files or streamed.

#include <gtest/gtest.h>

#include <memory>

#include "common/FixedText.h"
#include "frameweaver/project/ProjectFiles.h"
#include "platform/image/ImageCodec.h"
#include "platform/ui/RecordingUi.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::RunCommand;
using testing_support::ShellQuote;
using testing_support::TempFolder;

// Builds a two-scene project on disk, runs the command-line program on it as a separate process,
// and judges the result by exit code, printed frame count and ffprobe's reading of the AVI. The
// kept-frames run comes first because its AVI is the reference for the streamed run. A project
// path that does not exist must end with exit code 1.
TEST(FramesCommand, RendersTheShowIntoAnAviThatFfprobeReads) {
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);
  TempFolder dir;
  dir.Write("p.jpg", platform::EncodeJpeg(std::vector<uint32_t>(64 * 48, 0x3366CC), 64, 48, 90).value());
  auto project = std::make_unique<ProjectData>();
  project->stage_width = 240;
  project->stage_height = 320;
  for (int32_t effect : {0, 5}) {
    SceneData& scene = project->Scene(project->scene_count++);
    SetSceneDefaults(scene);
    SetFixedText(scene.image_file, dir.File("p.jpg"));
    SetFixedText(scene.text, "字幕 caption");
    scene.effect = effect;
    scene.duration_ms = 1000;  // 12 frames
    scene.effect_ms = 500;     // 6 frames
  }
  ASSERT_TRUE(SaveLocalProject(dir.File("show.fwb"), *project));

  std::string cli = ShellQuote(FRAMEWEAVER_CLI);
  auto run = RunCommand(cli + " frames " + ShellQuote(dir.File("show.fwb")) + " " + ShellQuote(dir.File("show.avi")) +
                        " --turn --keep-frames " + ShellQuote(dir.File("kept")) + " 2>/dev/null");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // Two scenes of 12 frames give 24, and the effect time adds 6 once, not per scene, which would
  // make 36. The exact match works because standard error is discarded.
  EXPECT_EQ(run.output, "30 frames\n");
  auto probe = RunCommand("ffprobe -v error -count_frames -show_entries stream=codec_name,width,height,r_frame_rate,nb_read_frames -of csv=p=0 " +
                          ShellQuote(dir.File("show.avi")));
  // The 240x320 stage comes out as 320x240 because of --turn; the last field is counted by
  // -count_frames, not taken from the header.
  EXPECT_EQ(probe.output, "rawvideo,320,240,12/1,30\n");
  // Numbering starts at 000, so 029 is the last of 30 frames.
  EXPECT_TRUE(dir.Has("kept/seq_bmp_029.bmp"));
  // Without frame files to keep, the frames go straight into the same file.
  run = RunCommand(cli + " frames " + ShellQuote(dir.File("show.fwb")) + " " + ShellQuote(dir.File("streamed.avi")) +
                   " --turn 2>/dev/null");
  EXPECT_EQ(run.output, "30 frames\n");
  EXPECT_TRUE(dir.Read("streamed.avi") == dir.Read("show.avi"));
  EXPECT_EQ(RunCommand(cli + " frames " + ShellQuote(dir.File("none.fwb")) + " x.avi 2>/dev/null").exitCode, 1);
}

}  // namespace
