#pragma once
// Waiting for something to happen rather than for a guessed time, in tests without an event
// loop: the condition is looked at every few milliseconds.

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace testing_support {

// True as soon as the condition holds; false when it still does not once the time is up. A
// condition that costs much to look at (one that starts a program) is looked at less often.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit,
               std::chrono::milliseconds every = std::chrono::milliseconds(2));

// A user who presses cancel once something has happened: a thread that sets the flag as soon
// as the condition holds. After a minute it sets the flag all the same, so that a test whose
// condition never came still ends (and fails on what it checks).
std::jthread CancelWhen(std::function<bool()> condition, std::atomic<bool>& cancel);

}  // namespace testing_support
