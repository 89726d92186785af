// The installed frameweaver started as a user starts it, away from any program folder: from
// "/" and from an empty home folder. Its first start shows the skinned output settings dialog
// as the program started in dist/ shows it, and after quit its settings and work project are
// in the per-user folder, with nothing written where it was started. Under a real X server
// with a window manager; skipped without one.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <filesystem>
#include <set>

#include "tests/frameweaver/ui/FrameweaverXSession.h"
#include "tests/install/InstalledTree.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XProgram.h"

namespace {

using frameweaver_x11::MAIN_TITLE;
using frameweaver_x11::OUTPUT_SETTINGS_OK;
using frameweaver_x11::QUIT;
using install_test::InstalledTree;
using testing_support::NativeOf;
using testing_support::TempFolder;
using testing_support::XProgram;
using testing_support::XWindow;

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

  // A first start: the output settings dialog, kept as a screenshot and answered with OK, the
  // main window, the wizard closed, then quit. The dialog's picture.
  QImage FirstStart(const std::string& program, const std::string& folder, const QProcessEnvironment& environment,
                    const char* screenshot) {
    XProgram run(QStringLiteral(SCREENSHOT_FOLDER));
    run.Start(program, {}, folder, environment);
    XWindow settings = run.WaitForWindow(QStringLiteral("出力設定"));
    QImage dialog = run.Screenshot(settings, screenshot);
    run.Click(settings, OUTPUT_SETTINGS_OK);
    XWindow main = run.WaitForWindow(MAIN_TITLE);
    XWindow wizard = run.WaitForWindow(QStringLiteral("ウィザード"));
    run.Keys(wizard, {QStringLiteral("Escape")});
    EXPECT_TRUE(run.WaitUntilGone(wizard));
    run.Click(main, QUIT);
    EXPECT_TRUE(run.WaitForExit(30000));
    EXPECT_EQ(run.Process().exitCode(), 0);
    return dialog;
  }

  // The same dialog of the program started in a ready program folder, as ./run.sh starts it.
  const QImage& FromDist() {
    static const QImage dialog = [this] {
      TempFolder dist;
      auto assembled = testing_support::RunCommand(testing_support::ShellQuote(ASSEMBLE_DIST) + " " +
                                                   testing_support::ShellQuote(BUILD_FOLDER) + " " +
                                                   testing_support::ShellQuote(NativeOf(dist.Path())) + " 2>&1");
      EXPECT_EQ(assembled.exitCode, 0) << assembled.output;
      return FirstStart(dist.File("frameweaver"), dist.Path(), UserEnvironment(dist), "dist-output-settings");
    }();
    return dialog;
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
  std::string program_ = InstalledTree::Get().Path("bin/frameweaver");
};

TEST_F(InstalledWindowTest, StartedFromTheRootFolderItWritesOnlyInThePerUserFolder) {
  std::set<std::string> before = Entries("/");
  TempFolder home;
  QImage dialog = FirstStart(program_, "/", UserEnvironment(home), "installed-from-root-output-settings");
  ExpectLookAlike(dialog, FromDist());
  ExpectUserFolderFilled(home);
  std::set<std::string> after = Entries("/");
  for (const char* file : PROGRAM_FILES) EXPECT_EQ(after.count(file), before.count(file)) << file;
}

TEST_F(InstalledWindowTest, StartedInAnEmptyHomeFolderItLeavesOnlyThePerUserFolderThere) {
  TempFolder home;
  QImage dialog = FirstStart(program_, home.Path(), UserEnvironment(home), "installed-from-home-output-settings");
  ExpectLookAlike(dialog, FromDist());
  ExpectUserFolderFilled(home);
  EXPECT_EQ(Entries(NativeOf(home.Path())), std::set<std::string>{".local"});
}

}  // namespace
