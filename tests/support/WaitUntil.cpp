/*
 * Polls a condition until a steady-clock deadline, on the caller's thread or on one that then sets
 * a flag.
 */
#include "tests/support/WaitUntil.h"

namespace testing_support {

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit,
               std::chrono::milliseconds every) {
  auto giveUp = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Comes before the deadline check, so even a zero limit looks once.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= giveUp) return false;
    std::this_thread::sleep_for(every);
  }
}

std::jthread CancelWhen(std::function<bool()> condition, std::atomic<bool>& cancel) {
  // The flag is captured by reference and must outlive the thread.
  return std::jthread([condition = std::move(condition), &cancel] {
    WaitUntil(condition, std::chrono::minutes(1));
    cancel = true;
  });
}

}  // namespace testing_support
