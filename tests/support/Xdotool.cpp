#include "tests/support/Xdotool.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

namespace testing_support {

void RunXdotool(const QStringList& arguments) {
  QProcess tool;
  tool.start(QStringLiteral("xdotool"), arguments);
  ASSERT_TRUE(tool.waitForStarted(5000));
  // A click may open a modal dialog whose loop sees the tool end: ask its state, not the wait.
  while (tool.state() != QProcess::NotRunning && !tool.waitForFinished(10)) {
    QCoreApplication::processEvents();
  }
  ASSERT_EQ(tool.exitCode(), 0);
  QTest::qWait(150);
}

QString XdotoolOutput(const QStringList& arguments) {
  QProcess tool;
  tool.start(QStringLiteral("xdotool"), arguments);
  EXPECT_TRUE(tool.waitForStarted(5000));
  EXPECT_TRUE(tool.waitForFinished(10000));
  return QString::fromUtf8(tool.readAllStandardOutput());
}

}  // namespace testing_support
