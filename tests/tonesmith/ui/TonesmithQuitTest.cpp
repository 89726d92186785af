// The real tonesmith, asked to quit through its local socket as Frameweaver asks it, ends
// while one of its dialogs waits for the user, and writes its settings on the way out.

#include <gtest/gtest.h>

#include <QLocalSocket>
#include <QProcess>
#include <QTest>

#include <filesystem>

#include "common/ProgramInstance.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::NativeOf;

TEST(TonesmithQuitTest, TheQuitRequestEndsTheProgramWhileItsStartMessageIsOpen) {
  testing_support::EnsureQtApplication();
  testing_support::TempFolder work;
  // A ready program folder, as dist/ is: the program beside its skin keeps its settings there.
  std::filesystem::copy_file(TONESMITH_PROGRAM, NativeOf(work.File("tonesmith")));
  std::filesystem::create_directory_symlink(SKIN_FOLDER, NativeOf(work.File("skin")));
  // A short "setup.ini" is reported at start-up, in a box that waits for the user.
  work.Write("setup.ini", std::vector<uint8_t>(100, 0));
  const QString folder = QString::fromStdString(NativeOf(work.Path()));

  QProcess tonesmith;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Its socket lives in its own temporary folder, apart from the user's Tonesmith.
  environment.insert(QStringLiteral("TMPDIR"), folder);
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  tonesmith.setProcessEnvironment(environment);
  tonesmith.setWorkingDirectory(folder);
  tonesmith.start(folder + QStringLiteral("/tonesmith"), {});
  ASSERT_TRUE(tonesmith.waitForStarted());

  QLocalSocket socket;
  const QString name = folder + "/" + QString::fromStdString(TonesmithInstanceName());
  const bool connected = QTest::qWaitFor([&] {
    socket.connectToServer(name);
    return socket.waitForConnected(100);
  }, 30000);
  if (connected) {
    socket.write(TONESMITH_QUIT_REQUEST);
    socket.waitForBytesWritten(5000);
  }
  const bool ended = tonesmith.waitForFinished(30000);
  if (!ended) {
    tonesmith.kill();
    tonesmith.waitForFinished();
  }
  ASSERT_TRUE(connected) << "tonesmith does not listen while its start message is open";
  ASSERT_TRUE(ended) << "tonesmith runs on after the quit request";
  EXPECT_EQ(tonesmith.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(tonesmith.exitCode(), 0) << tonesmith.readAllStandardError().toStdString();
  EXPECT_EQ(work.Read("setup.ini").size(), 260u);
}

}  // namespace
