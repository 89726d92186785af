/*
 * Runs the Qt event loop in slices of about 10 ms, testing the condition before each, until it
 * holds or time runs out.
 */
#include "tests/support/EventLoopWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace testing_support {

bool WaitFor(const std::function<bool()>& condition, int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > milliseconds) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

}  // namespace testing_support
