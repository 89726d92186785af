#pragma once
// A virtual output device for tests, paced by an AudioClock: from Restart (or opening) the
// position advances at the sample rate through the queued buffers and stops where they run
// out; a buffer's done notice comes once its time has passed (the device's own thread looks
// every millisecond of the clock). Every frame that is played is recorded, so a test can
// compare what reached the device with what was meant to.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/audio/AudioClock.h"
#include "platform/audio/WaveOut.h"

namespace platform {

class VirtualWaveOutDriver final : public WaveOutDriver {
 public:
  // One opening of the device, as the test reads it afterwards.
  struct Playback {
    WaveOutFormat format;
    std::vector<uint8_t> played;           // every frame played, in order
    AudioClock::Time openedAt{0};
    std::optional<AudioClock::Time> closedAt;
    int resets = 0;
  };

  // The clock must outlive every device opened.
  explicit VirtualWaveOutDriver(AudioClock& clock) : clock_(clock) {}

  WaveOutResult QueryFormat(int deviceId, const WaveOutFormat& format) override;
  WaveOutResult Open(int deviceId, const WaveOutFormat& format, WaveOutDoneCallback onDone,
                     std::unique_ptr<WaveOut>& device) override;

  // A copy of what happened on each opening so far, in order of opening.
  std::vector<Playback> Playbacks() const;
  // True while an opened device is not closed.
  bool AnyOpen() const;

 private:
  friend class VirtualWaveOut;

  AudioClock& clock_;
  mutable std::mutex mutex_;  // guards playbacks_ and what the devices write into them
  std::vector<std::shared_ptr<Playback>> playbacks_;
};

}  // namespace platform
