/*
 * Plays by arithmetic instead of hardware: the frames due follow from the clock time since an
 * anchor, and PlayUntilNow copies them from the queue into the driver's record. Calls such as
 * Write and GetPosition catch up this way first; the device's thread does so on each tick and
 * sends the notices. Where both locks are needed, the device's mutex is taken before the driver's.
 */
#include "platform/audio/VirtualWaveOut.h"

#include <algorithm>
#include <thread>

#include "platform/audio/QueuedWaveOut.h"

namespace platform {

class VirtualWaveOut final : public QueuedWaveOut {
 public:
  VirtualWaveOut(VirtualWaveOutDriver& driver, std::shared_ptr<VirtualWaveOutDriver::Playback> record,
                 const WaveOutFormat& format, WaveOutDoneCallback onDone)
      : QueuedWaveOut(format, std::move(onDone)),
        driver_(driver),
        clock_(driver.clock_),
        record_(std::move(record)) {
    anchorTime_ = clock_.Now();
    // Entered before the thread starts, so that an Advance straight after opening already waits
    // for it.
    clock_.Enter();
    thread_ = std::thread([this] { Run(); });
  }

  ~VirtualWaveOut() override {
    Reset();
    Close();
  }

  WaveOutResult Write(WaveOutBuffer& buffer) override {
    std::lock_guard lock(mutex_);
    if (closed_) return WaveOutResult::NotOpen;
    // Catches up before queueing, or the time the queue stood empty would be played out of the new
    // buffer at once.
    PlayUntilNow();
    return queue_.Write(buffer);
  }

  WaveOutResult Pause() override {
    std::lock_guard lock(mutex_);
    if (closed_) return WaveOutResult::NotOpen;
    PlayUntilNow();
    paused_ = true;
    return WaveOutResult::Ok;
  }

  WaveOutResult Restart() override {
    std::lock_guard lock(mutex_);
    if (closed_) return WaveOutResult::NotOpen;
    // Without a pause the anchor must stay, or the time since the last catch-up would be lost.
    if (paused_) {
      paused_ = false;
      Reanchor(clock_.Now());
    }
    return WaveOutResult::Ok;
  }

  WaveOutResult Reset() override {
    std::vector<WaveOutBuffer*> returned;
    {
      std::lock_guard lock(mutex_);
      if (closed_) return WaveOutResult::NotOpen;
      PlayUntilNow();
      // done_ may already hold buffers finished by an earlier call whose notices the thread has
      // not sent; they go out first, in order.
      queue_.ReturnAll(done_);
      returned = done_;  // done_ keeps its room for the next play
      done_.clear();
      position_ = 0;
      Reanchor(clock_.Now());
      // Locked only now, because PlayUntilNow takes the same non-recursive mutex itself.
      std::lock_guard recordLock(driver_.mutex_);
      ++record_->resets;
    }
    Notify(returned);
    return WaveOutResult::Ok;
  }

  WaveOutResult Close() override {
    {
      std::lock_guard lock(mutex_);
      if (closed_) return WaveOutResult::NotOpen;
      PlayUntilNow();
      if (!queue_.Empty()) return WaveOutResult::StillPlaying;
      closed_ = true;
      std::lock_guard recordLock(driver_.mutex_);
      record_->closedAt = clock_.Now();
    }
    // Cleared before the interrupt, as a sleeper woken with running_ still true would go on
    // sleeping. The device lock is free by now, since the thread may need it to finish its round.
    running_ = false;
    clock_.Interrupt();
    if (thread_.joinable()) thread_.join();
    return WaveOutResult::Ok;
  }

  WaveOutResult GetPosition(uint64_t& samples) override {
    std::lock_guard lock(mutex_);
    if (closed_) return WaveOutResult::NotOpen;
    PlayUntilNow();
    samples = position_;
    return WaveOutResult::Ok;
  }

 private:
  static constexpr AudioClock::Time TICK{1000};

  // The device's own thread: plays on every tick of the clock and sends the notices.
  void Run() {
    std::vector<WaveOutBuffer*> finished;
    finished.reserve(64);
    while (running_) {
      {
        std::lock_guard lock(mutex_);
        if (!closed_) PlayUntilNow();
        finished.swap(done_);
      }
      Notify(finished);
      finished.clear();
      clock_.SleepFor(TICK, running_);
    }
    // Otherwise a steppable clock would count this thread as awake forever and Advance would never
    // return.
    clock_.Leave();
  }

  // Plays the queued frames that the time since the anchor covers, recording them. Where
  // the queue runs dry the device waits, so the anchor moves to now.
  void PlayUntilNow() {
    AudioClock::Time now = clock_.Now();
    if (paused_) return;
    // Counted from the anchor, not from the last tick, so that fractions are not lost: at 44100 Hz
    // 1 ms gives 44 frames (44.1 cut off), but 10 ms gives 441 rather than 440.
    uint64_t due = anchorPosition_ + static_cast<uint64_t>((now - anchorTime_).count()) *
                                         format_.sample_rate / 1000000u;
    std::lock_guard recordLock(driver_.mutex_);
    while (position_ < due) {
      const uint8_t* data = nullptr;
      size_t bytes = 0;
      if (!queue_.Front(data, bytes)) {
        // With 441 frames due and only 300 queued, the position stays at 300 and the missing 141
        // are not owed by a later buffer.
        Reanchor(now);
        return;
      }
      uint64_t frames = std::min<uint64_t>(bytes / format_.block_align, due - position_);
      size_t take = static_cast<size_t>(frames) * format_.block_align;
      record_->played.insert(record_->played.end(), data, data + take);
      queue_.Advance(take, done_);
      position_ += frames;
    }
  }

  void Reanchor(AudioClock::Time now) {
    anchorTime_ = now;
    anchorPosition_ = position_;
  }

  VirtualWaveOutDriver& driver_;
  AudioClock& clock_;
  std::shared_ptr<VirtualWaveOutDriver::Playback> record_;

  // Under mutex_, as the queue:
  bool paused_ = false;
  uint64_t position_ = 0;
  AudioClock::Time anchorTime_{0};
  uint64_t anchorPosition_ = 0;

  std::atomic<bool> running_{true};
  std::thread thread_;
};

WaveOutResult VirtualWaveOutDriver::QueryFormat(int deviceId, const WaveOutFormat& format) {
  if (deviceId != WAVE_MAPPER && deviceId != 0) return WaveOutResult::NoDevice;
  return IsPlayablePcm(format) ? WaveOutResult::Ok : WaveOutResult::BadFormat;
}

WaveOutResult VirtualWaveOutDriver::Open(int deviceId, const WaveOutFormat& format,
                                         WaveOutDoneCallback onDone,
                                         std::unique_ptr<WaveOut>& device) {
  WaveOutResult query = QueryFormat(deviceId, format);
  if (query != WaveOutResult::Ok) return query;
  // Shared by the driver and the device, so the record is still there to read after the device is
  // gone.
  auto record = std::make_shared<Playback>();
  record->format = format;
  record->openedAt = clock_.Now();
  {
    std::lock_guard lock(mutex_);
    playbacks_.push_back(record);
  }
  device = std::make_unique<VirtualWaveOut>(*this, std::move(record), format, std::move(onDone));
  return WaveOutResult::Ok;
}

std::vector<VirtualWaveOutDriver::Playback> VirtualWaveOutDriver::Playbacks() const {
  std::lock_guard lock(mutex_);
  std::vector<Playback> copies;
  for (const auto& record : playbacks_) copies.push_back(*record);
  return copies;
}

bool VirtualWaveOutDriver::AnyOpen() const {
  std::lock_guard lock(mutex_);
  return std::any_of(playbacks_.begin(), playbacks_.end(),
                     [](const auto& record) { return !record->closedAt; });
}

}  // namespace platform
