/*
 * Supplies the time that paces playback, once from the steady system clock and once from a counter
 * that Advance moves. In the steppable clock a thread going to sleep lowers awake_ and a step that
 * wakes it raises it again, and Advance moves on only when the count is no longer above zero.
 */
#include "platform/audio/AudioClock.h"

namespace platform {
namespace {

class RealTimeClock final : public AudioClock {
 public:
  Time Now() override {
    return std::chrono::duration_cast<Time>(std::chrono::steady_clock::now() - start_);
  }

  void SleepUntil(Time deadline, const std::atomic<bool>& running) override {
    std::unique_lock lock(mutex_);
    interrupted_.wait_until(lock, start_ + deadline, [&] { return !running.load(); });
  }

  void Interrupt() override {
    // Taken so that a sleeper that has just seen running as true is already waiting when the
    // notice comes.
    std::lock_guard lock(mutex_);
    interrupted_.notify_all();
  }

 private:
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::mutex mutex_;
  std::condition_variable interrupted_;
};

}  // namespace

AudioClock& SystemAudioClock() {
  static RealTimeClock clock;
  return clock;
}

AudioClock::Time SteppableAudioClock::Now() {
  std::lock_guard lock(mutex_);
  return now_;
}

void SteppableAudioClock::SleepUntil(Time deadline, const std::atomic<bool>& running) {
  std::unique_lock lock(mutex_);
  if (deadline <= now_) return;
  Sleeper self;
  auto entry = sleepers_.emplace(deadline, &self);
  --awake_;
  changed_.notify_all();
  changed_.wait(lock, [&] { return self.released || !running.load(); });
  if (!self.released) {
    // Interrupted before its time: awake again by itself.
    sleepers_.erase(entry);
    ++awake_;
  }
}

void SteppableAudioClock::Interrupt() {
  std::lock_guard lock(mutex_);
  changed_.notify_all();
}

void SteppableAudioClock::Enter() {
  std::lock_guard lock(mutex_);
  ++awake_;
}

void SteppableAudioClock::Leave() {
  std::lock_guard lock(mutex_);
  --awake_;
  changed_.notify_all();
}

void SteppableAudioClock::Advance(Time duration) {
  std::unique_lock lock(mutex_);
  const Time target = now_ + duration;
  WaitUntilQuiet(lock);
  // With one thread sleeping 1000 at a time from 0, an Advance of 2500 stops at 1000 and 2000 and
  // ends at 2500.
  while (!sleepers_.empty() && sleepers_.begin()->first <= target) {
    now_ = sleepers_.begin()->first;
    while (!sleepers_.empty() && sleepers_.begin()->first <= now_) {
      sleepers_.begin()->second->released = true;
      sleepers_.erase(sleepers_.begin());
      // Counted here, not by the woken thread, or the wait below could see quiet before that
      // thread has run.
      ++awake_;
    }
    changed_.notify_all();
    WaitUntilQuiet(lock);
  }
  now_ = target;
}

void SteppableAudioClock::WaitUntilQuiet(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [&] { return awake_ <= 0; });
}

}  // namespace platform
