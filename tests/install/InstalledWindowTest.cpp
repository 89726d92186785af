// The installed programs started as a user starts them, away from any program folder: from
// "/" and from an empty home folder. Frameweaver's first start shows the skinned output
// settings dialog as the program started in dist/ shows it, and Tonesmith its skinned window;
// after quit their settings (and Frameweaver's work project) are in the per-user folders, with
// nothing written where they were started. Under a real X server with a window manager;
// skipped without one.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <filesystem>
#include <set>

#include "tests/frameweaver/ui/FirstStartX.h"
#include "tests/frameweaver/ui/FrameweaverXSession.h"
#include "tests/install/InstalledTree.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XProgram.h"

namespace {

using frameweaver_x11::MAIN_TITLE;
using frameweaver_x11::MESSAGE_CAPTION;
using frameweaver_x11::QUIT;
using install_test::InstalledTree;
using testing_support::NativeOf;
using testing_support::TempFolder;
using testing_support::XProgram;
using testing_support::XWindow;

// Tonesmith's quit button (450, 360, 553, 390).
constexpr QPoint TONESMITH_QUIT{501, 375};

// What a run writes into its program folder.
const char* const PROGRAM_FILES[] = {"setup.ini", "work.fwb", "tmp.swf", "temp"};

std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

class InstalledWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::EnsureQtApplication();
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs an X server";
    testing_support::EnsureWindowManager();
    ASSERT_TRUE(InstalledTree::Get().Installed()) << InstalledTree::Get().Log();
  }

  // The environment of a user whose home is the given folder; the caches of the desktop's
  // libraries and the programs' sockets go elsewhere, so the home shows what the program wrote.
  QProcessEnvironment UserEnvironment(const TempFolder& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(NativeOf(home.Path())));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(NativeOf(elsewhere_.File("config"))));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), QString::fromStdString(NativeOf(elsewhere_.File("cache"))));
    environment.insert(QStringLiteral("TMPDIR"), QString::fromStdString(NativeOf(elsewhere_.Path())));
    return environment;
  }

  // Frameweaver's first start: the output settings dialog, kept as a screenshot and answered
  // with OK, the main window, the wizard closed, then quit. The dialog's picture.
  QImage FrameweaverFirstStart(const std::string& program, const std::string& folder,
                               const QProcessEnvironment& environment, const char* screenshot) {
    XProgram run(QStringLiteral(SCREENSHOT_FOLDER));
    run.Start(program, {}, folder, environment);
    QImage dialog;
    XWindow main = frameweaver_x11::PassFirstStart(run, screenshot, &dialog);
    run.Click(main, QUIT);
    EXPECT_TRUE(run.WaitForExit(30000));
    EXPECT_EQ(run.Process().exitCode(), 0);
    return dialog;
  }

  // Tonesmith's window, kept as a screenshot, then its quit button. The window's picture.
  QImage TonesmithStart(const std::string& program, const std::string& folder, const QProcessEnvironment& environment,
                        const char* screenshot) {
    XProgram run(QStringLiteral(SCREENSHOT_FOLDER));
    run.Start(program, {}, folder, environment);
    XWindow main = run.WaitForWindow(QStringLiteral("Tonesmith"));
    QImage window = run.Screenshot(main, screenshot);
    run.Click(main, TONESMITH_QUIT);
    EXPECT_TRUE(run.WaitForExit(30000));
    EXPECT_EQ(run.Process().exitCode(), 0);
    return window;
  }

  // The program folder as ./run.sh assembles it, for the pictures of the programs started
  // there; once for the test program.
  static const TempFolder& Dist() {
    static const TempFolder dist;
    static const bool assembled = [] {
      auto run = testing_support::RunCommand(testing_support::ShellQuote(ASSEMBLE_DIST) + " " +
                                             testing_support::ShellQuote(BUILD_FOLDER) + " " +
                                             testing_support::ShellQuote(NativeOf(dist.Path())) + " 2>&1");
      EXPECT_EQ(run.exitCode, 0) << run.output;
      return run.exitCode == 0;
    }();
    EXPECT_TRUE(assembled);
    return dist;
  }
  const QImage& FrameweaverFromDist() {
    static const QImage dialog = FrameweaverFirstStart(Dist().File("frameweaver"), Dist().Path(),
                                                       UserEnvironment(elsewhere_), "dist-output-settings");
    return dialog;
  }
  const QImage& TonesmithFromDist() {
    static const QImage window =
        TonesmithStart(Dist().File("tonesmith"), Dist().Path(), UserEnvironment(elsewhere_), "dist-tonesmith");
    return window;
  }

  static void ExpectLookAlike(const QImage& installed, const QImage& dist) {
    ASSERT_EQ(installed.size(), dist.size());
    ASSERT_FALSE(installed.isNull());
    QImage a = installed.convertToFormat(QImage::Format_RGB32), b = dist.convertToFormat(QImage::Format_RGB32);
    int unlike = 0;
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) unlike += a.pixel(x, y) != b.pixel(x, y);
    }
    EXPECT_LE(unlike, 8) << "pixels unlike the dialog started in dist/";
  }

  static void ExpectUserFolderFilled(const TempFolder& home) {
    for (const char* file : {"setup.ini", "work.fwb"}) {
      EXPECT_TRUE(home.Has(std::string(".local/share/frameweaver/") + file)) << file;
    }
  }

  TempFolder elsewhere_;
  std::string frameweaver_ = InstalledTree::Get().Path("bin/frameweaver");
};

TEST_F(InstalledWindowTest, StartedFromTheRootFolderItWritesOnlyInThePerUserFolder) {
  std::set<std::string> before = Entries("/");
  TempFolder home;
  QImage dialog = FrameweaverFirstStart(frameweaver_, "/", UserEnvironment(home), "installed-from-root-output-settings");
  ExpectLookAlike(dialog, FrameweaverFromDist());
  ExpectUserFolderFilled(home);
  std::set<std::string> after = Entries("/");
  for (const char* file : PROGRAM_FILES) EXPECT_EQ(after.count(file), before.count(file)) << file;
}

TEST_F(InstalledWindowTest, StartedInAnEmptyHomeFolderItLeavesOnlyThePerUserFolderThere) {
  TempFolder home;
  QImage dialog =
      FrameweaverFirstStart(frameweaver_, home.Path(), UserEnvironment(home), "installed-from-home-output-settings");
  ExpectLookAlike(dialog, FrameweaverFromDist());
  ExpectUserFolderFilled(home);
  EXPECT_EQ(Entries(NativeOf(home.Path())), std::set<std::string>{".local"});
}

// Tonesmith keeps a settings file of its own size, so it keeps it apart from Frameweaver's.
TEST_F(InstalledWindowTest, TonesmithStartedInAnEmptyHomeFolderShowsItsSkinAndKeepsItsSettingsApart) {
  TempFolder home;
  QImage window = TonesmithStart(InstalledTree::Get().Path("bin/tonesmith"), home.Path(), UserEnvironment(home),
                                 "installed-tonesmith");
  ExpectLookAlike(window, TonesmithFromDist());
  EXPECT_EQ(home.Read(".local/share/frameweaver/tonesmith/setup.ini").size(), 260u);
  EXPECT_EQ(Entries(NativeOf(home.Path())), std::set<std::string>{".local"});
}

// A program copied away from its data says so, instead of showing a window without its skin.
TEST_F(InstalledWindowTest, WithoutItsDataFrameweaverSaysSoAndEnds) {
  TempFolder alone, home;
  std::filesystem::copy_file(frameweaver_, NativeOf(alone.File("frameweaver")));
  XProgram run(QStringLiteral(SCREENSHOT_FOLDER));
  run.Start(alone.File("frameweaver"), {}, home.Path(), UserEnvironment(home));
  run.AnswerMessage(MESSAGE_CAPTION, "no-data-message");
  ASSERT_TRUE(run.WaitForExit(30000));
  EXPECT_EQ(run.Process().exitCode(), 1);
  EXPECT_TRUE(Entries(NativeOf(home.Path())).empty());
}

}  // namespace
