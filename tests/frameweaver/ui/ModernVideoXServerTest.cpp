// The MP4 and WebM kinds from the window under a real X server: the output dialog lists both,
// and an MP4 made from the window plays in headless Chromium.

#include <QTest>

#include "tests/frameweaver/ui/FrameweaverXSession.h"
#include "tests/support/ChromiumPlayback.h"
#include "tests/support/RunCommand.h"
#include "tests/support/ShownFrames.h"

namespace frameweaver_x11 {
namespace {

using testing_support::NativeOf;
using testing_support::RunCommand;
using testing_support::ShellQuote;

constexpr int MP4_ROW = 5;

using ModernVideoXTest = FrameweaverXSession;

TEST_F(ModernVideoXTest, TheOutputDialogOffersMp4AndWebmAndTheMp4PlaysInChromium) {
  ASSERT_EQ(RunCommand("command -v chromium").exitCode, 0) << "chromium is installed by scripts/install-deps.sh";
  UsedBefore(OneSceneShow(folder_.File("Library/dawn.jpg")));
  Start();
  XWindow main = WaitForMain("modern-start");

  // The type list opened (kept as a screenshot of the whole screen, the list being a window
  // of its own), then its last row, WebM, chosen; the dialog is then left without a file.
  program_.Click(main, OUTPUT);
  XWindow dialog = program_.WaitForWindow(testing_support::IsFileDialog, "output dialog");
  program_.Activate(dialog);
  program_.KeysNow({QStringLiteral("Tab"), QStringLiteral("alt+Down")});
  QTest::qWait(700);  // opened is not yet painted
  program_.Screenshot(XWindow{QStringLiteral("0"), QStringLiteral("screen")}, "modern-output-kinds");
  program_.KeysNow({QStringLiteral("Escape"), QStringLiteral("End")});
  program_.Screenshot(dialog, "modern-webm-row");
  program_.KeysNow({QStringLiteral("Escape")});
  ASSERT_TRUE(program_.WaitUntilGone(dialog));
  EXPECT_FALSE(folder_.Has("show.webm"));

  // A bare name with the MP4 row.
  program_.Click(main, OUTPUT);
  program_.AnswerFileDialog("modern-mp4-row", folder_.File("show"), MP4_ROW);
  program_.AnswerMessage(MESSAGE_CAPTION, "modern-mp4-done");
  std::string movie = NativeOf(folder_.File("show.mp4"));
  EXPECT_EQ(RunCommand("ffprobe -v error -show_entries stream=codec_name -of csv=p=0 " + ShellQuote(movie)).output,
            "h264\naac\n");

  testing_support::TempFolder profile;
  testing_support::BrowserPlayback played = testing_support::PlayInChromium(movie, NativeOf(profile.File("chromium")));
  EXPECT_TRUE(played.canPlay) << played.report;
  EXPECT_GT(played.duration, 0.0) << played.report;
  EXPECT_GE(testing_support::Psnr(played.middle, testing_support::ShownFrameAt(movie, played.shownAt)), 30.0)
      << played.report;
  Quit(main);
}

}  // namespace
}  // namespace frameweaver_x11
