/*
 * Assembles a program folder, starts a local service, and runs the real program against both, with
 * helpers that drive its window and read back the project it saves. SetUp runs first; a test may
 * then call UsedBefore, and goes on with Start, WaitForMain, Quit and SavedShow in that order. The
 * work project, work.fwb in the program folder, carries the show into the program and out again.
 */
#include "tests/frameweaver/ui/FrameweaverXSession.h"

#include <QGuiApplication>
#include <QTest>

#include "common/FixedText.h"
#include "frameweaver/project/ProjectFiles.h"
#include "frameweaver/project/SceneData.h"
#include "tests/platform/http/LoopbackServer.h"
#include "tests/frameweaver/ui/ProgramFolder.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/RunCommand.h"

namespace frameweaver_x11 {

using testing_support::NativeOf;
using testing_support::RunCommand;
using testing_support::ShellQuote;

void FrameweaverXSession::SetUp() {
  // The platform name can be asked for only once the application exists.
  testing_support::EnsureQtApplication();
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs an X server";
  testing_support::NoProxies();
  testing_support::EnsureWindowManager();
  // A fatal failure inside a helper returns only from that helper, so SetUp has to stop by itself.
  if (HasFatalFailure()) return;
  auto assembled = RunCommand(ShellQuote(ASSEMBLE_DIST) + " " + ShellQuote(BUILD_FOLDER) + " " +
                              ShellQuote(NativeOf(folder_.Path())) + " 2>&1");
  ASSERT_EQ(assembled.exitCode, 0) << assembled.output;
  service_ = std::make_unique<testing_support::FwServiceProcess>(FWSERVICE, serviceData_.Path());
  ASSERT_TRUE(service_->Ready());
  // The addresses come from the running service, so this file is written after Ready() and before
  // a test starts the program.
  folder_.WriteText("service.conf",
                    "service = " + service_->ServiceUrl() + "\ndelete = " + service_->DeleteUrl() + "\n");
}

// Has to come before Start, so that the program finds these files when it opens.
void FrameweaverXSession::UsedBefore(const ProjectData& show) {
  frameweaver_test::WriteUsedBeforeSettings(folder_);
  ASSERT_TRUE(SaveLocalProject(folder_.File("work.fwb"), show));
}

void FrameweaverXSession::Start(const QStringList& arguments) {
  program_.Start(folder_.File("frameweaver"), arguments, folder_.Path());
}

XWindow FrameweaverXSession::WaitForMain(const char* screenshot, const QString& title) {
  XWindow main = program_.WaitForWindow(title);
  QTest::qWait(1500);  // the preview is built and shown
  program_.Screenshot(main, screenshot);
  return main;
}

void FrameweaverXSession::Quit(const XWindow& main) {
  program_.Click(main, QUIT);
  // Waiting for the end here lets SavedShow read the finished work project afterwards.
  ASSERT_TRUE(program_.WaitForExit(30000));
  EXPECT_EQ(program_.Process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program_.Process().exitCode(), 0);
}

ProjectData FrameweaverXSession::SavedShow() {
  ProjectData show;
  EXPECT_TRUE(LoadLocalProject(folder_.File("work.fwb"), show));
  return show;
}

void FrameweaverXSession::DropFile(const std::string& file, const XWindow& target, QPoint at) {
  // The drag source is a second program of its own, local to this call, so program_ keeps running
  // the one under test.
  testing_support::XProgram source(QStringLiteral(SCREENSHOT_FOLDER));
  source.Start(DRAG_SOURCE, {QString::fromStdString(NativeOf(file))}, folder_.Path());
  XWindow from = source.WaitForWindow(QStringLiteral("drag source"));
  testing_support::XProgram::Drag(from, {80, 60}, target, at);
}

ProjectData OneSceneShow(const std::string& picture) {
  ProjectData show;
  show.scene_count = 1;
  // Defaults come before the picture, so that they cannot overwrite its path.
  SetSceneDefaults(show.Scene(0));
  SetFixedText(show.Scene(0).image_file, picture);
  return show;
}

}  // namespace frameweaver_x11
