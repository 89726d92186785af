// Frameweaver as a desktop program under a real X server with a window manager: a project
// named on the command line, a second start that hands its file to the first window, Qt's
// own dialogs in Japanese whatever the language setting, and a session with the keyboard
// alone.

#include <QElapsedTimer>
#include <QTest>

#include "common/FixedText.h"
#include "frameweaver/project/ProjectFiles.h"
#include "tests/frameweaver/ui/FrameweaverXSession.h"
#include "tests/support/RunCommand.h"

namespace frameweaver_x11 {
namespace {

using testing_support::NativeOf;
using testing_support::RunCommand;
using testing_support::ShellQuote;

using DesktopXTest = FrameweaverXSession;

// The packed demo show opened from the command line; a second start with another project
// hands it over to the first window and ends, leaving one program.
TEST_F(DesktopXTest, ProjectOnTheCommandLineAndASecondStartHandingItsFileOver) {
  auto packed = RunCommand("cd " + ShellQuote(NativeOf(folder_.Path())) + " && ./frameweaver-cli pack Demo/demo.fwb demo.fwx 2>&1");
  ASSERT_EQ(packed.exitCode, 0) << packed.output;
  ProjectData demo;
  ASSERT_TRUE(LoadLocalProject(folder_.File("Demo/demo.fwb"), demo));
  ASSERT_TRUE(SaveLocalProject(folder_.File("other.fwb"), OneSceneShow(folder_.File("Library/dusk.jpg"))));
  UsedBefore(ProjectData{});
  folder_.WriteText("unpacked/.keep", "");

  Start({QString::fromStdString(NativeOf(folder_.File("demo.fwx")))});
  XWindow main = program_.WaitForWindow(MAIN_TITLE);
  // The packed show asks where its pictures and sounds go.
  XWindow unpack = program_.WaitForWindow([](const XWindow& w) { return w.name.startsWith(QStringLiteral("データを展開")); },
                                          "unpack folder");
  program_.Activate(unpack);
  program_.TypeNow(NativeOf(folder_.File("unpacked")));
  program_.Screenshot(unpack, "command-line-fwx-folder");
  program_.KeysNow({QStringLiteral("Return")});
  ASSERT_TRUE(program_.WaitUntilGone(unpack));
  QTest::qWait(2000);
  program_.Screenshot(main, "command-line-fwx");

  auto second = RunCommand("cd " + ShellQuote(NativeOf(folder_.Path())) + " && QT_QPA_PLATFORM=xcb timeout 30 ./frameweaver other.fwb; echo $?");
  EXPECT_EQ(second.output, "0\n") << "the second start hands over and ends";
  QTest::qWait(2000);
  program_.Screenshot(main, "second-start-handed-over");
  EXPECT_EQ(program_.Process().state(), QProcess::Running);
  Quit(main);

  ProjectData show = SavedShow();
  ASSERT_EQ(show.scene_count, 1) << "the handed-over project replaced the packed show";
  EXPECT_EQ(FixedText(show.Scene(0).image_file), folder_.File("Library/dusk.jpg"));
  // The packed show was opened: its pictures were unpacked where the user said.
  ProjectData packedShow;
  ASSERT_TRUE(ReadPackedProjectScenes(folder_.File("demo.fwx"), packedShow));
  ASSERT_EQ(packedShow.scene_count, demo.scene_count);
  for (int i = 0; i < packedShow.scene_count; ++i) {
    EXPECT_TRUE(folder_.Has("unpacked/" + FixedText(packedShow.Scene(i).image_file))) << i;
  }
}

// Qt's dialogs speak Japanese with the C language setting; the save dialog is kept.
TEST_F(DesktopXTest, StandardDialogsInJapaneseWhateverTheLanguage) {
  UsedBefore(OneSceneShow(folder_.File("Library/dawn.jpg")));
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
  environment.remove(QStringLiteral("LANGUAGE"));
  environment.remove(QStringLiteral("LC_ALL"));
  program_.Start(folder_.File("frameweaver"), {}, folder_.Path(), environment);
  XWindow main = WaitForMain("japanese-dialogs-start");
  program_.Click(main, SAVE_PROJECT);
  XWindow save = program_.WaitForWindow(testing_support::IsFileDialog, "save dialog");
  EXPECT_EQ(save.name, QStringLiteral("名前を付けて保存"));
  program_.Screenshot(save, "save-dialog-japanese");
  program_.Keys(save, {QStringLiteral("Escape")});
  ASSERT_TRUE(program_.WaitUntilGone(save));
  Quit(main);
}

// New show, a picture, an AVI and quit with the keyboard alone: shortcuts, Tab through the
// controls as they lie, Space on the skin buttons.
TEST_F(DesktopXTest, KeyboardOnlySession) {
  UsedBefore(ProjectData{});
  Start();
  XWindow main = WaitForMain("keyboard-start");
  program_.Keys(main, {QStringLiteral("ctrl+n")});
  XWindow settings = program_.WaitForWindow(QStringLiteral("出力設定"));
  // The stage size, the background colour, the target, then OK.
  program_.KeysNow({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab")});
  program_.Screenshot(settings, "keyboard-output-settings-ok");
  program_.KeysNow({QStringLiteral("space")});
  XWindow wizard = program_.WaitForWindow(QStringLiteral("ウィザード"));
  program_.Keys(wizard, {QStringLiteral("Escape")});
  ASSERT_TRUE(program_.WaitUntilGone(wizard));

  // From the scene list: add, delete, undo, wizard, play, then the picture button.
  program_.Activate(main);
  program_.KeysNow({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
                    QStringLiteral("Tab"), QStringLiteral("Tab")});
  program_.Screenshot(main, "keyboard-picture-button-focused");
  program_.KeysNow({QStringLiteral("space")});
  program_.AnswerFileDialog("keyboard-picture", folder_.File("Library/dawn.jpg"));

  program_.Keys(main, {QStringLiteral("ctrl+Return")});
  program_.AnswerFileDialog("keyboard-output", folder_.File("keys.avi"));
  program_.AnswerMessage(MESSAGE_CAPTION, "keyboard-output-done");
  program_.Keys(main, {QStringLiteral("ctrl+q")});
  ASSERT_TRUE(program_.WaitForExit(30000));

  auto probe = RunCommand("ffprobe -v error -select_streams v:0 -show_entries stream=codec_type,width,height -of csv=p=0 " +
                          ShellQuote(NativeOf(folder_.File("keys.avi"))));
  EXPECT_EQ(probe.output, "video,800,600\n") << probe.output;
  EXPECT_EQ(SavedShow().scene_count, 1);
}

}  // namespace
}  // namespace frameweaver_x11
