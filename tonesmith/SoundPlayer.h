#pragma once
// One play of one sound. The device's ring of buffers is queued full of silence and
// re-queued forever as the device returns each buffer; a feeder thread copies the play
// buffer into the ring a fixed lead ahead of the device's position, polling at a fixed
// interval. When everything is fed it waits the end wait, stops, and reports the end
// through the progress callback.
//
// Threads: the window thread creates, starts, stops and destroys the player and hands it
// the device's done notices (BufferDone); the feeder thread runs the steps, the final Stop
// and the progress callback. Nothing is allocated while playing. A stopped player is not
// started again; the next play makes a new one. The play buffer must outlive the player.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/audio/AudioClock.h"
#include "platform/audio/WaveOut.h"
#include "tonesmith/RingPosition.h"
#include "tonesmith/WaveOutDevice.h"

struct SoundPlayerParams {
  // Carries the device's done notices to the window, which passes each to BufferDone.
  platform::WaveOutDoneCallback window;
  int deviceId = platform::WAVE_MAPPER;
  platform::WaveOutFormat format;
  const uint8_t* samples = nullptr;  // the play buffer, not owned
  uint32_t totalFrames = 0;
  uint32_t bufferBytes = 4096;
  uint32_t bufferCount = 8;
  uint32_t endWaitMs = 100;     // slept after the last frames were fed
  uint32_t pollIntervalMs = 10;  // between feeder steps
  // (fed frames, total frames) after every feeder step; the play has ended when fed frames
  // >= total frames. Runs on the feeder thread, so it must not destroy the player; the
  // window carries the end to its own thread first.
  std::function<void(uint32_t fedFrames, uint32_t totalFrames)> progress;
  platform::AudioClock* clock = &platform::SystemAudioClock();
};

class CSoundPlayer {
 public:
  // Creates the device and its ring.
  explicit CSoundPlayer(SoundPlayerParams params);
  // Stops the play and waits for the feeder thread to return.
  ~CSoundPlayer();
  CSoundPlayer(const CSoundPlayer&) = delete;
  CSoundPlayer& operator=(const CSoundPlayer&) = delete;

  // Queries the format, opens the device and primes the ring, then plays. False (with the
  // failure's message) when the play did not start; does nothing while playing.
  bool Start();
  // Resets and closes the device. A Stop that comes while any Stop runs returns at once.
  void Stop();
  // A done notice: re-queues the buffer while playing when it is one of this player's and
  // is done and prepared. Notices of an earlier player are ignored.
  void BufferDone(platform::WaveOutBuffer* header);

  bool IsPlaying() const { return playing_; }
  // trunc((end wait + poll interval) * 0.001 * sample rate) frames.
  uint32_t Lead() const { return lead_; }

 private:
  void Feed();
  void FeedStep();

  SoundPlayerParams params_;
  platform::AudioClock& clock_;
  CWaveOutDevice device_;
  const uint32_t lead_;
  RingPosition writePosition_;  // the feeder's alone once playing
  uint32_t fedFrames_ = 0;      // the feeder's alone once playing
  std::atomic<bool> playing_{false};
  std::mutex deviceMutex_;  // a re-queue and the final reset and close do not interleave
  std::thread feeder_;
};
