#pragma once
// Sample access shared by the CWaveSound sources: little-endian 16-bit samples taken apart
// into channels and put back, and the saturation every computed sample goes through.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/WaveSound.h"

namespace wave_samples {

inline int16_t ReadS16(const uint8_t* at) {
  return static_cast<int16_t>(static_cast<uint16_t>(at[0] | (at[1] << 8)));
}

inline void WriteS16(uint8_t* at, int16_t value) {
  auto bits = static_cast<uint16_t>(value);
  at[0] = static_cast<uint8_t>(bits & 0xFF);
  at[1] = static_cast<uint8_t>(bits >> 8);
}

// Truncates toward zero and limits to the 16-bit range; NaN becomes silence.
inline int16_t Saturate16(double value) {
  if (std::isnan(value)) return 0;
  // Between the limits the conversion itself truncates toward zero.
  if (value >= 32767.0) return 32767;
  if (value <= -32768.0) return -32768;
  return static_cast<int16_t>(value);
}

inline int16_t Saturate16(int64_t value) {
  if (value > 32767) return 32767;
  if (value < -32768) return -32768;
  return static_cast<int16_t>(value);
}

// The samples of one channel of interleaved 16-bit frames (whole frames only).
inline std::vector<int16_t> Channel16(std::span<const uint8_t> bytes, int channels, int channel) {
  size_t frames = bytes.size() / (2 * static_cast<size_t>(channels));
  std::vector<int16_t> out(frames);
  const uint8_t* at = bytes.data() + 2 * static_cast<size_t>(channel);
  for (size_t i = 0; i < frames; ++i, at += 2 * static_cast<size_t>(channels)) out[i] = ReadS16(at);
  return out;
}

// Interleaves channels into 16-bit frames, as many as the shortest channel holds.
inline std::vector<uint8_t> Interleave16(const std::vector<std::vector<int16_t>>& channels) {
  size_t frames = channels.empty() ? 0 : channels[0].size();
  for (const auto& channel : channels) frames = std::min(frames, channel.size());
  std::vector<uint8_t> out(frames * channels.size() * 2);
  uint8_t* at = out.data();
  for (size_t i = 0; i < frames; ++i) {
    for (const auto& channel : channels) {
      WriteS16(at, channel[i]);
      at += 2;
    }
  }
  return out;
}

}  // namespace wave_samples

namespace wave_samples {

// The format of plain PCM samples of these channels, rate and bits (format tag 1).
WaveFormat PcmFormat(uint16_t channels, uint32_t sampleRate, uint16_t bitsPerSample);

// A zeroed buffer for a new sample block; nothing (and the no-memory message) when it is
// larger than a WAV file can describe or cannot be had.
std::optional<std::vector<uint8_t>> NewSampleBuffer(uint64_t size);

}  // namespace wave_samples
