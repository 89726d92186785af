#pragma once
// The waveform-audio output the players need, as the old waveOut calls offered it: a format
// query, devices opened with a done notice for every buffer that has been played, buffers
// prepared, written, unprepared, pause, restart, reset, close and the position in samples.
//
// Two back ends: ALSA (the default device) and a virtual device paced by a clock for tests
// (VirtualWaveOut.h). The process-wide driver is ALSA until another one is installed.
//
// Done notices are given to a callback on whatever thread finished the buffer: the back
// end's own thread, or the caller's thread inside Reset. Like a window message, a notice
// must only be passed on (platform/qt/QtWaveOutNotices.h carries it to the window thread);
// the callback must not call the device.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

// The device id that lets the system pick the output device.
constexpr int WAVE_MAPPER = -1;

// WAVEFORMATEX of a PCM sound.
struct WaveOutFormat {
  uint16_t format_tag = 1;       // 1: PCM, the only tag played
  uint16_t channels = 0;         // 1 or 2
  uint32_t sample_rate = 0;      // 8000 to 48000 frames per second
  uint32_t byte_rate = 0;        // sample_rate * block_align
  uint16_t block_align = 0;      // channels * bits_per_sample / 8
  uint16_t bits_per_sample = 0;  // 8 (unsigned) or 16 (signed little-endian)
  uint16_t extra_size = 0;       // no extra bytes for PCM
};

// True for the formats every back end plays: PCM, 1 or 2 channels of 8 or 16 bits, 8000 to
// 48000 Hz, with the block align and byte rate those imply.
bool IsPlayablePcm(const WaveOutFormat& format);

// WAVEHDR flags.
enum : uint32_t {
  WHDR_DONE = 0x01,      // played (or returned by Reset); the device no longer reads it
  WHDR_PREPARED = 0x02,  // prepared for writing
  WHDR_INQUEUE = 0x10,   // queued on the device
};

// WAVEHDR: one buffer of samples the caller owns. The device reads data while the buffer is
// queued and sets the flags from its own thread, hence atomic.
struct WaveOutBuffer {
  uint8_t* data = nullptr;
  uint32_t length = 0;  // bytes, whole frames
  uintptr_t user = 0;   // the caller's own value
  std::atomic<uint32_t> flags{0};
  uint32_t loops = 0;   // not used; kept for the callers that set it
};

enum class WaveOutResult {
  Ok,
  NoDevice,         // no such device, or none at all
  BadFormat,        // the device cannot play the format
  NotOpen,          // the device is closed
  Unprepared,       // writing a buffer that is not prepared
  StillPlaying,     // unpreparing a queued buffer, or closing with buffers queued
  InvalidBuffer,    // no data, a length that is not whole frames, or already queued
  Error,            // the back end failed
};

using WaveOutDoneCallback = std::function<void(WaveOutBuffer* buffer)>;

// One open output device. Every call is safe from any thread.
class WaveOut {
 public:
  virtual ~WaveOut() = default;

  virtual WaveOutResult Prepare(WaveOutBuffer& buffer) = 0;
  virtual WaveOutResult Unprepare(WaveOutBuffer& buffer) = 0;
  // Queues a prepared buffer after those already queued.
  virtual WaveOutResult Write(WaveOutBuffer& buffer) = 0;
  // Stops at the current sample; queued buffers stay queued.
  virtual WaveOutResult Pause() = 0;
  // Goes on playing after Pause.
  virtual WaveOutResult Restart() = 0;
  // Stops, returns every queued buffer marked done (with its notice) and sets the position
  // back to 0.
  virtual WaveOutResult Reset() = 0;
  // Fails with StillPlaying while buffers are queued; afterwards every call fails with
  // NotOpen and no more notices come.
  virtual WaveOutResult Close() = 0;
  // Frames played since the device was opened or last reset.
  virtual WaveOutResult GetPosition(uint64_t& samples) = 0;
};

// A back end: the devices it offers and how they are opened.
class WaveOutDriver {
 public:
  virtual ~WaveOutDriver() = default;

  // Ok when the device exists and can play the format; opens nothing.
  virtual WaveOutResult QueryFormat(int deviceId, const WaveOutFormat& format) = 0;
  // Opens the device playing (not paused), with an empty queue. onDone gets every notice
  // until the device is closed.
  virtual WaveOutResult Open(int deviceId, const WaveOutFormat& format,
                             WaveOutDoneCallback onDone, std::unique_ptr<WaveOut>& device) = 0;
};

// The process-wide driver: ALSA until another one is installed.
WaveOutDriver& CurrentWaveOutDriver();
void InstallWaveOutDriver(WaveOutDriver* driver);

// Installs a driver for the life of a scope and puts the previous one back afterwards.
class ScopedWaveOutDriver {
 public:
  explicit ScopedWaveOutDriver(WaveOutDriver& driver);
  ~ScopedWaveOutDriver();
  ScopedWaveOutDriver(const ScopedWaveOutDriver&) = delete;
  ScopedWaveOutDriver& operator=(const ScopedWaveOutDriver&) = delete;

 private:
  WaveOutDriver* previous_;
};

}  // namespace platform
