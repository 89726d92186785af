// The steppable clock wakes each sleeper exactly at its deadline and waits for it to sleep
// again before moving on; an interrupted sleeper whose work has ended wakes at once.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/audio/AudioClock.h"

namespace {

using platform::AudioClock;
using namespace std::chrono_literals;

TEST(SteppableAudioClock, WakesSleepersAtTheirDeadlinesInOrder) {
  platform::SteppableAudioClock clock;
  std::atomic<bool> running{true};
  std::vector<long> wakes;  // read only after the thread has ended or while it sleeps
  clock.Enter();
  std::thread sleeper([&] {
    while (running) {
      clock.SleepFor(10ms, running);
      wakes.push_back(static_cast<long>(clock.Now().count()));
    }
    clock.Leave();
  });
  clock.Advance(35ms);
  EXPECT_EQ(wakes, (std::vector<long>{10000, 20000, 30000}));
  EXPECT_EQ(clock.Now(), AudioClock::Time(35ms));

  running = false;
  clock.Interrupt();
  sleeper.join();
  EXPECT_EQ(wakes.size(), 4u);  // woken early, without the clock moving
  EXPECT_EQ(clock.Now(), AudioClock::Time(35ms));
}

}  // namespace
