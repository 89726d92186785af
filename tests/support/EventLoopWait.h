#pragma once
// Waiting in widget tests: the event loop runs (timers, posted events, queued signals) until
// what the test waits for has happened.

#include <functional>

namespace testing_support {

// True as soon as the condition holds; false when it still does not after the time given.
bool WaitFor(const std::function<bool()>& condition, int milliseconds = 20000);

}  // namespace testing_support
