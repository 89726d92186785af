// Done notices sent from a device's own thread reach the handler on the window's thread,
// and only when that thread runs its event loop, as posted window messages did.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <thread>

#include "platform/qt/QtWaveOutNotices.h"

namespace {

TEST(QtWaveOutNotices, NoticeFromAnotherThreadRunsOnTheReceiversThread) {
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  QObject window;

  std::vector<platform::WaveOutBuffer*> received;
  bool onWindowThread = true;
  auto callback = platform::QueuedWaveOutNotices(&window, [&](platform::WaveOutBuffer* buffer) {
    onWindowThread = onWindowThread && QThread::currentThread() == window.thread();
    received.push_back(buffer);
  });

  platform::WaveOutBuffer first, second;
  std::thread device([&] {
    callback(&first);
    callback(&second);
  });
  device.join();
  EXPECT_TRUE(received.empty());  // posted, not yet delivered
  QCoreApplication::processEvents();
  EXPECT_EQ(received, (std::vector<platform::WaveOutBuffer*>{&first, &second}));
  EXPECT_TRUE(onWindowThread);
}

}  // namespace
