#pragma once
// The ALSA back end: the "default" PCM device (WAVE_MAPPER or device 0). A writer thread
// hands the queued buffers to ALSA a period at a time; ALSA's own buffer is kept short
// (about 40 ms) so that a buffer's done notice and the position stay close to what is heard
// and a feeder a tenth of a second ahead of the position is never overtaken.

#include "platform/audio/WaveOut.h"

namespace platform {

class AlsaWaveOutDriver final : public WaveOutDriver {
 public:
  // Fails with NoDevice where ALSA has no usable default device (no sound card).
  WaveOutResult QueryFormat(int deviceId, const WaveOutFormat& format) override;
  WaveOutResult Open(int deviceId, const WaveOutFormat& format, WaveOutDoneCallback onDone,
                     std::unique_ptr<WaveOut>& device) override;
};

}  // namespace platform
