/*
 * Decides which driver the process uses, where a null installed pointer stands for ALSA, and which
 * formats count as playable.
 */
#include "platform/audio/WaveOut.h"

#include "platform/audio/AlsaWaveOut.h"

namespace platform {
namespace {

std::atomic<WaveOutDriver*> installed{nullptr};

WaveOutDriver& AlsaDriver() {
  static AlsaWaveOutDriver alsa;
  return alsa;
}

}  // namespace

bool IsPlayablePcm(const WaveOutFormat& format) {
  if (format.format_tag != 1) return false;
  if (format.channels != 1 && format.channels != 2) return false;
  if (format.bits_per_sample != 8 && format.bits_per_sample != 16) return false;
  if (format.sample_rate < 8000 || format.sample_rate > 48000) return false;
  // 16-bit stereo gives 2 * 16 / 8 = 4 bytes a frame, so 44100 Hz needs a byte rate of 176400.
  uint32_t blockAlign = format.channels * format.bits_per_sample / 8u;
  return format.block_align == blockAlign && format.byte_rate == format.sample_rate * blockAlign;
}

WaveOutDriver& CurrentWaveOutDriver() {
  WaveOutDriver* driver = installed.load();
  return driver != nullptr ? *driver : AlsaDriver();
}

void InstallWaveOutDriver(WaveOutDriver* driver) { installed.store(driver); }

// Nested scopes must end in reverse order, or a driver whose scope is over could be put back.
ScopedWaveOutDriver::ScopedWaveOutDriver(WaveOutDriver& driver)
    : previous_(installed.exchange(&driver)) {}

ScopedWaveOutDriver::~ScopedWaveOutDriver() { installed.store(previous_); }

}  // namespace platform
