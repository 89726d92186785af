#include "tests/support/WindowManager.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace testing_support {
namespace {

QString Xprop(const QStringList& arguments) {
  QProcess xprop;
  xprop.start(QStringLiteral("xprop"), arguments);
  if (!xprop.waitForFinished(5000) || xprop.exitCode() != 0) return {};
  return QString::fromUtf8(xprop.readAllStandardOutput());
}

// A window manager that has taken the screen names a window of its own on the root window;
// the name outlives a manager that has ended, so the window must still be there.
bool ScreenIsManaged() {
  auto found = QRegularExpression(QStringLiteral("window id # (0x[0-9a-f]+)"))
                   .match(Xprop({QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}));
  return found.hasMatch() && !Xprop({QStringLiteral("-id"), found.captured(1), QStringLiteral("_NET_WM_NAME")}).isEmpty();
}

}  // namespace

void EnsureWindowManager() {
  if (ScreenIsManaged()) return;
  static QProcess* manager = new QProcess;  // kept for the life of the test program
  if (manager->state() == QProcess::NotRunning) {
    manager->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    manager->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    ASSERT_TRUE(manager->waitForStarted(10000)) << "openbox cannot be started";
  }
  QElapsedTimer waited;
  waited.start();
  while (!ScreenIsManaged() && waited.elapsed() < 20000) QTest::qWait(100);
  ASSERT_TRUE(ScreenIsManaged()) << "no window manager took the screen";
}

}  // namespace testing_support
