#pragma once
// The time that paces playback: what the virtual device plays by and what the players'
// feeder threads sleep on. The system clock runs by itself; the steppable clock moves only
// when a test advances it, and then waits until every thread woken by the step is asleep
// again, so a timeline runs the same on a loaded machine as on an idle one.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace platform {

class AudioClock {
 public:
  using Time = std::chrono::microseconds;  // since the clock's own start

  virtual ~AudioClock() = default;

  virtual Time Now() = 0;
  // Sleeps until deadline, or returns earlier once running is false and Interrupt() was
  // called after it turned false.
  virtual void SleepUntil(Time deadline, const std::atomic<bool>& running) = 0;
  void SleepFor(Time duration, const std::atomic<bool>& running) {
    SleepUntil(Now() + duration, running);
  }
  // Wakes the sleepers whose running flag is false.
  virtual void Interrupt() = 0;

  // A thread that sleeps on the clock is announced by its creator before it starts
  // (Enter) and leaves when it ends (Leave), so that a step knows whom to wait for.
  virtual void Enter() {}
  virtual void Leave() {}
};

// The process-wide real-time clock (steady, monotonic).
AudioClock& SystemAudioClock();

class SteppableAudioClock final : public AudioClock {
 public:
  Time Now() override;
  void SleepUntil(Time deadline, const std::atomic<bool>& running) override;
  void Interrupt() override;
  void Enter() override;
  void Leave() override;

  // Moves the time forward by duration, stopping at every sleeper's deadline on the way:
  // there it wakes the sleepers due and waits until all entered threads sleep or have left.
  void Advance(Time duration);

 private:
  struct Sleeper {
    bool released = false;
  };
  void WaitUntilQuiet(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable changed_;
  Time now_{0};
  int awake_ = 0;  // entered threads that are not sleeping
  std::multimap<Time, Sleeper*> sleepers_;
};

}  // namespace platform
