// frameweaver-cli run as a user runs it: pack a project, unpack it elsewhere, list both.

#include <gtest/gtest.h>

#include <memory>

#include "common/FixedText.h"
#include "frameweaver/project/ProjectFiles.h"
#include "platform/text/Cp932.h"
#include "platform/ui/RecordingUi.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::PatternBytes;
using testing_support::TempFolder;

using RunResult = testing_support::CommandResult;

// Packs a three-scene project, unpacks it into another folder and compares files, printed listings
// and stored paths, then checks the exit codes of commands that must fail. Projects are saved and
// loaded inside the test process, while pack, unpack and list run as separate processes. RunCli
// quotes the program but passes the arguments as they stand, so paths in them must hold no spaces.
// It drops stderr, which keeps the compared output to what the program prints on stdout.
RunResult RunCli(const std::string& arguments) {
  return testing_support::RunCommand(testing_support::ShellQuote(FRAMEWEAVER_CLI) + " " + arguments + " 2>/dev/null");
}

TEST(ProjectCommands, PackThenUnpackGivesBackEveryFileAndTheSameScenes) {
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);
  TempFolder dir;
  dir.Write("素材/写真.jpg", PatternBytes(5000, 1));
  dir.Write("素材/音.mp3", PatternBytes(1234, 2));
  dir.Write("other/b.jpg", PatternBytes(77, 3));

  auto project = std::make_unique<ProjectData>();
  // One scene with picture and sound, one with a picture alone and one with neither; an empty
  // string here leaves that field as the defaults set it.
  const std::pair<const char*, const char*> scenes[] = {
      {"素材/写真.jpg", "素材/音.mp3"}, {"other/b.jpg", ""}, {"", ""}};
  for (const auto& [image, sound] : scenes) {
    SceneData& scene = project->Scene(project->scene_count++);
    SetSceneDefaults(scene);
    if (*image) SetFixedText(scene.image_file, dir.File(image));
    if (*sound) SetFixedText(scene.sound_file, dir.File(sound));
  }
  ASSERT_TRUE(SaveLocalProject(dir.File("show.fwb"), *project));

  std::string root = testing_support::NativeOf(dir.Path());
  ASSERT_EQ(RunCli("pack " + root + "/show.fwb " + root + "/show.fwx").exitCode, 0);
  RunResult unpacked = RunCli("unpack " + root + "/show.fwx " + root + "/unpacked");
  ASSERT_EQ(unpacked.exitCode, 0);
  EXPECT_EQ(unpacked.output, root + "/unpacked/show.fwb\n");

  // The files came from two folders, but all land directly in the unpack folder.
  EXPECT_EQ(dir.Read("unpacked/写真.jpg"), dir.Read("素材/写真.jpg"));
  EXPECT_EQ(dir.Read("unpacked/音.mp3"), dir.Read("素材/音.mp3"));
  EXPECT_EQ(dir.Read("unpacked/b.jpg"), dir.Read("other/b.jpg"));

  // The picture paths differ between the original and the unpacked project, so the listings can be
  // equal only if they leave the folders out.
  RunResult original = RunCli("list " + root + "/show.fwb");
  RunResult copy = RunCli("list " + root + "/unpacked/show.fwb");
  RunResult packed = RunCli("list " + root + "/show.fwx");
  ASSERT_EQ(original.exitCode, 0);
  EXPECT_EQ(copy.output, original.output);
  EXPECT_EQ(packed.output, original.output);
  // The literals are CP932 bytes and the program prints UTF-8, so the expected text is converted
  // before the search.
  EXPECT_NE(original.output.find(platform::Cp932ToUtf8("写真").value()), std::string::npos);
  EXPECT_NE(original.output.find(platform::Cp932ToUtf8("--末尾--\n").value()), std::string::npos);

  auto reloaded = std::make_unique<ProjectData>();
  ASSERT_TRUE(LoadLocalProject(dir.File("unpacked/show.fwb"), *reloaded));
  // The listings cannot show this: the unpacked project must point at its own copy of the sound,
  // not at the original.
  EXPECT_EQ(FixedText(reloaded->Scene(0).sound_file), dir.File("unpacked/音.mp3"));
}

TEST(ProjectCommands, FailuresGiveExitCode1) {
  TempFolder dir;
  dir.WriteText("junk.fwb", "not a project");
  std::string root = testing_support::NativeOf(dir.Path());
  EXPECT_EQ(RunCli("list " + root + "/missing.fwb").exitCode, 1);
  EXPECT_EQ(RunCli("list " + root + "/junk.fwb").exitCode, 1);
  EXPECT_EQ(RunCli("unpack " + root + "/junk.fwb " + root + "/out").exitCode, 1);
  EXPECT_EQ(RunCli("pack onlyone").exitCode, 1);
  EXPECT_EQ(RunCli("nosuchcommand").exitCode, 1);
  EXPECT_EQ(RunCli("--help").exitCode, 0);
}

}  // namespace
