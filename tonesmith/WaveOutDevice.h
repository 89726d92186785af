#pragma once
// The player's output device: the open handle of the installed audio driver, the device id,
// the format and the ring of buffers. Each operation shows its own message when it fails.
//
// The handle stays until the device object goes, so that a feeder thread asking for the
// position while another thread closes the device gets a clean failure, never a dangling
// handle.

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/audio/WaveOut.h"
#include "tonesmith/PlaybackMessages.h"
#include "tonesmith/RingPosition.h"
#include "tonesmith/WaveBufferRing.h"

class CWaveOutDevice {
 public:
  CWaveOutDevice(int deviceId, const platform::WaveOutFormat& format, uint32_t bufferBytes,
                 uint32_t bufferCount,
                 platform::WaveOutDriver& driver = platform::CurrentWaveOutDriver());

  // The format query of the driver.
  bool QueryFormat();
  // Opens with onDone as the target of the done notices.
  bool Open(platform::WaveOutDoneCallback onDone);
  // Clears the ring, pauses the device and queues every buffer full of silence. Fails
  // quietly when the ring could not be allocated.
  bool PrimeRing();
  bool Restart();
  // Unprepares a returned buffer, clears its flags, prepares it and queues it again.
  bool Requeue(platform::WaveOutBuffer& header);
  // Returns every buffer and unprepares the headers that are prepared and done.
  void Reset();
  // Nothing to do when not open.
  bool Close();
  // Frames played since opening; false when the device is not open.
  bool Position(uint64_t& samples);
  // Copies frames from source into the ring from at on, into the following buffers as
  // needed; never more than the whole ring.
  void CopyToRing(const RingPosition& at, const uint8_t* source, uint32_t frames);

  CWaveBufferRing& Ring() { return ring_; }
  // At least 1, even for a format the device would refuse.
  uint32_t FramesPerBuffer() const;
  bool IsOpen() const { return open_; }

 private:
  // Priming and re-queueing word a failed prepare differently.
  bool PrepareAndWrite(platform::WaveOutBuffer& header, PlaybackMessage prepareFailed);

  platform::WaveOutDriver& driver_;
  const int deviceId_;
  const platform::WaveOutFormat format_;
  CWaveBufferRing ring_;
  std::unique_ptr<platform::WaveOut> handle_;
  std::atomic<bool> open_{false};
};
