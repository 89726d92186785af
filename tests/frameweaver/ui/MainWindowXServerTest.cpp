// What a new user meets in the first hour with Frameweaver under a real X server with a
// window manager: files that are what their names say, a movie with its sounds, pictures and
// text that stay where they were put, and nothing lost without being asked.

#include <QTest>

#include <cstdlib>
#include <regex>

#include "common/FixedText.h"
#include "frameweaver/project/ProjectFiles.h"
#include "tests/frameweaver/ui/FirstStartX.h"
#include "tests/frameweaver/ui/FrameweaverXSession.h"
#include "tests/support/RunCommand.h"

namespace frameweaver_x11 {
namespace {

using testing_support::NativeOf;
using testing_support::RunCommand;
using testing_support::ShellQuote;

// The wizard's strip: 2 rows of 8 cells over 5, 50 - 1005, 300 of the dialog.
QPoint WizardPictureCell(int column) { return {5 + 125 * column + 62, 50 + 62}; }

std::string FirstBytes(const std::vector<uint8_t>& bytes, size_t count) {
  return std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(count, bytes.size())));
}

using MainWindowXTest = FrameweaverXSession;

// The kind of an output is the one its typed name says; the row shown only names a name
// typed without an extension.
TEST_F(MainWindowXTest, OutputKindFollowsTheTypedName) {
  UsedBefore(OneSceneShow(folder_.File("Library/dawn.jpg")));
  Start();
  XWindow main = WaitForMain("typed-kind-start");

  program_.Click(main, OUTPUT);
  program_.AnswerFileDialog("typed-avi-with-swf-row", folder_.File("show2.avi"));
  program_.AnswerMessage(MESSAGE_CAPTION, "typed-avi-done");
  EXPECT_EQ(FirstBytes(folder_.Read("show2.avi"), 4), "RIFF");
  auto probe = RunCommand("ffprobe -v error -show_entries format=format_name -of csv=p=0 " +
                          ShellQuote(NativeOf(folder_.File("show2.avi"))));
  EXPECT_EQ(probe.output, "avi\n");

  program_.Click(main, OUTPUT);
  program_.AnswerFileDialog("bare-name-with-avi-row", folder_.File("show"), 1);
  program_.AnswerMessage(MESSAGE_CAPTION, "bare-name-done");
  EXPECT_EQ(FirstBytes(folder_.Read("show.avi"), 4), "RIFF");
  EXPECT_FALSE(folder_.Has("show.swf"));
  EXPECT_FALSE(folder_.Has("show"));
  Quit(main);
}

// A first start leaves no MP3 tool in the settings; lame on the search path decodes the
// scenes' sounds all the same, so the demo show's AVI is not silent.
TEST_F(MainWindowXTest, DemoAviFromAFreshStartHasItsSounds) {
  ASSERT_EQ(RunCommand("command -v lame").exitCode, 0) << "lame is installed with the program";
  Start();
  XWindow main = PassFirstStart(program_, "demo-output-settings");

  program_.Click(main, OPEN_PROJECT);
  program_.AnswerFileDialog("demo-open", folder_.File("Demo/demo.fwb"));
  program_.Click(main, OUTPUT);
  program_.AnswerFileDialog("demo-output", folder_.File("demo.avi"));
  program_.AnswerMessage(MESSAGE_CAPTION, "demo-output-done");
  auto loudness = RunCommand("ffmpeg -nostdin -v info -i " + ShellQuote(NativeOf(folder_.File("demo.avi"))) +
                             " -vn -af volumedetect -f null - 2>&1");
  std::smatch found;
  ASSERT_TRUE(std::regex_search(loudness.output, found, std::regex("max_volume: (-?[0-9.]+) dB")))
      << loudness.output;
  EXPECT_GT(std::stod(found[1]), -30.0) << loudness.output;
  Quit(main);
}

// New show, the wizard, and two pictures dragged in from a file manager onto its first two
// columns: both stay, through the main window's refreshes.
TEST_F(MainWindowXTest, WizardDropsKeepEveryPicture) {
  UsedBefore(ProjectData{});
  Start();
  XWindow main = WaitForMain("wizard-drops-start");
  program_.Click(main, NEW_PROJECT);
  XWindow settings = program_.WaitForWindow(QStringLiteral("出力設定"));
  program_.Click(settings, OUTPUT_SETTINGS_OK);
  XWindow wizard = program_.WaitForWindow(QStringLiteral("ウィザード"));

  DropFile(folder_.File("Library/dawn.jpg"), wizard, WizardPictureCell(0));
  QTest::qWait(1000);  // the window refreshes behind the wizard
  DropFile(folder_.File("Library/dusk.jpg"), wizard, WizardPictureCell(1));
  QTest::qWait(1000);
  program_.Screenshot(wizard, "wizard-two-drops");
  program_.Keys(wizard, {QStringLiteral("Escape")});
  ASSERT_TRUE(program_.WaitUntilGone(wizard));
  program_.Screenshot(main, "wizard-two-drops-main");
  Quit(main);

  ProjectData show = SavedShow();
  ASSERT_EQ(show.scene_count, 2);
  EXPECT_EQ(FixedText(show.Scene(0).image_file), folder_.File("Library/dawn.jpg"));
  EXPECT_EQ(FixedText(show.Scene(1).image_file), folder_.File("Library/dusk.jpg"));
}

// Typing goes into the field where it was typed, however fast the user moves on: a caption
// ended with Return and the caption's X typed right after. The window is kept with its
// three-digit positions and the longest effect text in the list, all shown whole.
TEST_F(MainWindowXTest, FastTypingStaysInItsField) {
  ProjectData show = OneSceneShow(folder_.File("Library/dawn.jpg"));
  show.Scene(0).effect = 1;  // the longest label
  show.Scene(0).effect_ms = 30000;
  UsedBefore(show);
  Start();
  XWindow main = WaitForMain("fast-typing-start");
  program_.Click(main, SCENE_LIST);
  program_.KeysNow({QStringLiteral("Home")});

  program_.Click(main, CAPTION);
  program_.TypeNow("hello");
  program_.KeysNow({QStringLiteral("Return")});
  program_.Click(main, CAPTION_X);
  program_.KeysNow({QStringLiteral("ctrl+a")});
  program_.TypeNow("200");
  program_.Click(main, CAPTION_Y);
  program_.KeysNow({QStringLiteral("ctrl+a")});
  program_.TypeNow("-150");
  QTest::qWait(1500);
  program_.Screenshot(main, "three-digit-captions-long-effect");
  Quit(main);

  ProjectData saved = SavedShow();
  ASSERT_EQ(saved.scene_count, 1);
  EXPECT_EQ(FixedText(saved.Scene(0).text), "hello");
  EXPECT_EQ(saved.Scene(0).text_x, 200);
  EXPECT_EQ(saved.Scene(0).text_y, -150);
}

// Nothing is lost without being asked: Cancel in the picture dialog adds no scene, a file
// dropped on a text field is opened (not typed into it), and New asks before it discards a
// show that was never saved.
TEST_F(MainWindowXTest, NothingIsLostWithoutBeingAsked) {
  UsedBefore(ProjectData{});
  Start();
  XWindow main = WaitForMain("nothing-lost-start");

  program_.Click(main, CHOOSE_PICTURE);
  XWindow dialog = program_.WaitForWindow(testing_support::IsFileDialog, "picture dialog");
  program_.Keys(dialog, {QStringLiteral("Escape")});
  ASSERT_TRUE(program_.WaitUntilGone(dialog));

  DropFile(folder_.File("Library/dawn.jpg"), main, CAPTION);
  QTest::qWait(1500);
  program_.Screenshot(main, "dropped-on-caption");

  program_.Click(main, NEW_PROJECT);
  program_.AnswerMessage(MESSAGE_CAPTION, "new-asks", QStringLiteral("Escape"));
  EXPECT_FALSE(program_.Shows(QStringLiteral("出力設定")));
  Quit(main);

  ProjectData show = SavedShow();
  ASSERT_EQ(show.scene_count, 1);
  EXPECT_EQ(FixedText(show.Scene(0).image_file), folder_.File("Library/dawn.jpg"));
  EXPECT_EQ(FixedText(show.Scene(0).text), "");
}

}  // namespace
}  // namespace frameweaver_x11
