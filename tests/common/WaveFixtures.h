#pragma once
// Small WAV fixtures for the sound tests: RIFF files built chunk by chunk (including broken
// ones), generated tones, and measurements that do not share code with what they measure.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "common/ByteWriter.h"
#include "common/WaveSound.h"

namespace wave_fixtures {

// A RIFF/WAVE file assembled from chunks in the order they are added.
class RiffBuilder {
 public:
  RiffBuilder& Chunk(const std::string& id, const std::vector<uint8_t>& payload) {
    return ChunkWithSize(id, static_cast<uint32_t>(payload.size()), payload);
  }
  // A chunk whose declared size need not match its payload (for damaged files). A pad byte
  // follows an odd payload, as RIFF wants.
  RiffBuilder& ChunkWithSize(const std::string& id, uint32_t size,
                             const std::vector<uint8_t>& payload) {
    body_.Text(id);
    body_.LE32(size);
    body_.Bytes(payload);
    if (payload.size() % 2) body_.U8(0);
    return *this;
  }
  RiffBuilder& Fmt(uint16_t channels, uint32_t rate, uint16_t bits, size_t extraBytes = 0) {
    return FmtOf(1, channels, rate, bits, std::vector<uint8_t>(extraBytes, 0));
  }
  // A "fmt " chunk of any format tag, with these bytes after the first 16.
  RiffBuilder& FmtOf(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                     const std::vector<uint8_t>& extra = {}) {
    ByteWriter fmt;
    fmt.LE16(tag);
    fmt.LE16(channels);
    fmt.LE32(rate);
    fmt.LE32(rate * channels * bits / 8);
    fmt.LE16(static_cast<uint16_t>(channels * bits / 8));
    fmt.LE16(bits);
    fmt.Bytes(extra);
    return Chunk("fmt ", fmt.Take());
  }
  RiffBuilder& Raw(const std::vector<uint8_t>& bytes) {
    body_.Bytes(bytes);
    return *this;
  }
  std::vector<uint8_t> Bytes() const {
    ByteWriter file;
    file.Text("RIFF");
    file.LE32(static_cast<uint32_t>(body_.Size() + 4));
    file.Text("WAVE");
    file.Bytes(body_.Data());
    return file.Take();
  }

 private:
  ByteWriter body_;
};

// The 24 bytes that follow the PCM fields in a WAVE_FORMAT_EXTENSIBLE "fmt " chunk: cbSize,
// valid bits, channel mask and the sub-format GUID that carries subFormatTag.
inline std::vector<uint8_t> ExtensibleExtra(uint16_t subFormatTag, uint16_t validBits) {
  ByteWriter extra;
  extra.LE16(22);         // cbSize
  extra.LE16(validBits);  // wValidBitsPerSample
  extra.LE32(0);          // dwChannelMask
  extra.LE16(subFormatTag);
  extra.Bytes(std::vector<uint8_t>{0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA,
                                   0x00, 0x38, 0x9B, 0x71});  // xxxx0000-0000-0010-8000-00AA00389B71
  return extra.Take();
}

// WAV files (16-bit stereo, 3 frames) whose data size their writer could not know, beside
// ones whose size holds, and the sample bytes a reader takes from each.
struct StreamedDataCase {
  const char* name;
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> samples;
};
inline std::vector<StreamedDataCase> StreamedDataCases() {
  const std::vector<uint8_t> frames = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  auto file = [&](uint32_t dataSize, const std::vector<uint8_t>& after = {}) {
    RiffBuilder riff;
    riff.Fmt(2, 8000, 16).ChunkWithSize("data", dataSize, frames).Raw(after);
    return riff.Bytes();
  };
  auto withRiffSize = [](std::vector<uint8_t> bytes, uint32_t size) {
    for (size_t i = 0; i < 4; ++i) bytes[4 + i] = static_cast<uint8_t>(size >> (8 * i));
    return bytes;
  };
  auto cut = [](std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
  };
  auto first = [&](size_t count) {
    return std::vector<uint8_t>(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(count));
  };
  const std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 2, 0, 0, 0, 9, 9};
  return {
      {"0xFFFFFFFF, as ffmpeg writes to a pipe", withRiffSize(file(0xFFFFFFFF), 0xFFFFFFFF), frames},
      {"past the end", file(0x7FFFF000), frames},
      {"past the end, half a frame over", file(0xFFFFFFFE, {13, 14}), frames},
      {"a file cut inside its data", cut(file(12), 44 + 7), first(4)},
      {"0 with the RIFF size unknown", withRiffSize(file(0), 0xFFFFFFFF), frames},
      {"0 with the RIFF size ending at the data", withRiffSize(file(0), 36), frames},
      {"a size the file holds", file(8), first(8)},
      {"0 before a chunk the RIFF size covers",
       RiffBuilder().Fmt(2, 8000, 16).Chunk("data", {}).Raw(list).Bytes(), {}},
  };
}

inline std::vector<uint8_t> Le16Bytes(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> out;
  for (int16_t s : samples) {
    out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) & 0xFF));
    out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
  }
  return out;
}

inline std::vector<int16_t> Samples16(const CWaveSound& sound) {
  std::vector<int16_t> out;
  auto bytes = sound.Samples();
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    out.push_back(static_cast<int16_t>(static_cast<uint16_t>(bytes[i] | (bytes[i + 1] << 8))));
  }
  return out;
}

// A sum of sine tones, amplitude per tone, as 16-bit samples.
inline std::vector<int16_t> Tones(std::initializer_list<double> frequencies, uint32_t rate,
                                  size_t frames, double amplitude = 8000.0) {
  std::vector<int16_t> out(frames);
  for (size_t i = 0; i < frames; ++i) {
    double value = 0;
    for (double f : frequencies) value += amplitude * std::sin(2 * std::numbers::pi * f * i / rate);
    out[i] = static_cast<int16_t>(std::lround(value));
  }
  return out;
}

inline CWaveSound MonoSound(const std::vector<int16_t>& samples, uint32_t rate = 44100,
                            WaveProgram program = WaveProgram::Tonesmith) {
  CWaveSound sound(program);
  sound.SetSamples(1, rate, 16, Le16Bytes(samples));
  return sound;
}

// Relative power of one frequency in a stretch of samples (Goertzel filter).
inline double PowerAt(const std::vector<int16_t>& s, size_t begin, size_t end, double frequency,
                      uint32_t rate = 44100) {
  const double w = 2 * std::numbers::pi * frequency / rate;
  const double coefficient = 2 * std::cos(w);
  double q1 = 0, q2 = 0;
  for (size_t i = begin; i < end; ++i) {
    double q0 = coefficient * q1 - q2 + s[i];
    q2 = q1;
    q1 = q0;
  }
  const double n = static_cast<double>(end - begin);
  return (q1 * q1 + q2 * q2 - coefficient * q1 * q2) / (n * n);
}

// The frequency with the most power among candidates, over [begin, end).
inline double StrongestOf(const std::vector<int16_t>& s, size_t begin, size_t end,
                          const std::vector<double>& candidates) {
  double best = candidates.front(), bestPower = -1;
  for (double f : candidates) {
    double power = PowerAt(s, begin, end, f);
    if (power > bestPower) {
      best = f;
      bestPower = power;
    }
  }
  return best;
}

// Frequency estimated from rising zero crossings over [begin, end).
inline double ZeroCrossingFrequency(const std::vector<int16_t>& s, size_t begin, size_t end,
                                    uint32_t rate = 44100) {
  size_t first = 0, last = 0, count = 0;
  for (size_t i = begin + 1; i < end; ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      if (count == 0) first = i;
      last = i;
      ++count;
    }
  }
  if (count < 2) return 0;
  return static_cast<double>(count - 1) * rate / static_cast<double>(last - first);
}

// Signal-to-noise ratio in dB of samples against their reference, over their common length
// after skipping the first samples (a coder's start-up).
inline double SnrDb(const std::vector<int16_t>& reference, const std::vector<int16_t>& samples,
                    size_t skip = 0) {
  size_t n = std::min(reference.size(), samples.size());
  double signal = 0, noise = 0;
  for (size_t i = skip; i < n; ++i) {
    double error = static_cast<double>(samples[i]) - reference[i];
    signal += static_cast<double>(reference[i]) * reference[i];
    noise += error * error;
  }
  return noise == 0 ? 999 : 10 * std::log10(signal / noise);
}

inline double Rms(const std::vector<int16_t>& s, size_t begin, size_t end) {
  double sum = 0;
  for (size_t i = begin; i < end; ++i) sum += static_cast<double>(s[i]) * s[i];
  return end > begin ? std::sqrt(sum / static_cast<double>(end - begin)) : 0;
}

}  // namespace wave_fixtures
