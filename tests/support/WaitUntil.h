#pragma once
// Waiting for something to happen rather than for a guessed time, in tests without an event
// loop: the condition is looked at every few milliseconds.

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace testing_support {

// True as soon as the condition holds; false when it still does not once the time is up.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);

// A user who presses cancel once something has happened: a thread that sets the flag as soon
// as the condition holds. After a minute it sets the flag all the same, so that a test whose
// condition never came still ends (and fails on what it checks).
std::jthread CancelWhen(std::function<bool()> condition, std::atomic<bool>& cancel);

}  // namespace testing_support
