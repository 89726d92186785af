#pragma once
// The movie's event sounds on the sound device: every started sound mixed into one 44.1 kHz
// stereo stream of short buffers, so that a sound starts within a few hundredths of a second
// of its frame. The device is opened when the first sound starts and reset when nothing
// plays. A device that cannot be opened (no sound card) leaves the movie silent.
//
// The device's done notices must reach the owner's thread (the notices wrapper passed in
// does that, for example through the window's event queue) and come back to BufferDone;
// every other call is made on that thread too.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "frameweaver/swfplayer/SwfSoundDecoder.h"
#include "frameweaver/swfplayer/SwfTimeline.h"
#include "platform/audio/WaveOut.h"

class SwfSoundMixer {
 public:
  static constexpr uint32_t SAMPLE_RATE = 44100;
  static constexpr uint32_t FRAMES_PER_BUFFER = 1024;
  static constexpr int BUFFER_COUNT = 3;

  using NoticeWrapper = std::function<platform::WaveOutDoneCallback(std::function<void(platform::WaveOutBuffer*)>)>;

  explicit SwfSoundMixer(NoticeWrapper notices, platform::WaveOutDriver& driver = platform::CurrentWaveOutDriver());
  ~SwfSoundMixer();
  SwfSoundMixer(const SwfSoundMixer&) = delete;
  SwfSoundMixer& operator=(const SwfSoundMixer&) = delete;

  // Starts a sound by its StartSound record (stop, no-multiple, loops, in and out points);
  // key tells sounds apart for SyncNoMultiple and SyncStop.
  void Start(int32_t key, std::shared_ptr<const PcmSound> sound, const SwfStartSound& info);
  // Silence at once.
  void StopAll();
  bool Playing() const { return !voices_.empty(); }
  // False once the device refused to open.
  bool DeviceAvailable() const { return !deviceFailed_; }

  void BufferDone(platform::WaveOutBuffer* buffer);

 private:
  struct Voice {
    int32_t key;
    std::shared_ptr<const PcmSound> sound;
    double position;  // in the sound's frames
    int64_t end;      // frame after the last one played
    int64_t begin;
    int loopsLeft;
  };
  bool EnsureDevice();
  void MixInto(platform::WaveOutBuffer& buffer);
  void Queue(platform::WaveOutBuffer& buffer);

  NoticeWrapper notices_;
  platform::WaveOutDriver& driver_;
  std::unique_ptr<platform::WaveOut> device_;
  bool deviceFailed_ = false;
  std::vector<Voice> voices_;
  struct Slot {
    std::vector<uint8_t> bytes;
    platform::WaveOutBuffer header;
    bool queued = false;
  };
  std::vector<std::unique_ptr<Slot>> slots_;
};
