#pragma once
// Fixtures of the phone sound tests: WAV files built field by field, tones, readers filled
// in memory, byte strings written as hex, the quality measure and outside programs.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/ByteReader.h"
#include "common/ByteWriter.h"
#include "frameweaver/phonesound/PhoneSound.h"
#include "platform/process/ProgramSearch.h"
#include "platform/process/RunProcess.h"
#include "tests/common/WaveFixtures.h"

namespace phone_fixtures {

using wave_fixtures::SnrDb;

// "6D 65 6C 6F" as bytes.
inline std::vector<uint8_t> Hex(const std::string& text) {
  std::vector<uint8_t> bytes;
  std::istringstream in(text);
  std::string word;
  while (in >> word) bytes.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
  return bytes;
}

inline std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t at, size_t count) {
  return std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                              bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
}

inline std::vector<uint8_t> Le16Bytes(const std::vector<int16_t>& samples) {
  ByteWriter out;
  for (int16_t s : samples) out.LE16(static_cast<uint16_t>(s));
  return out.Take();
}

// A sine tone at amplitude, as 16-bit samples.
inline std::vector<int16_t> Tone(double frequency, uint32_t rate, size_t count, double amplitude = 8000) {
  std::vector<int16_t> samples(count);
  for (size_t i = 0; i < count; ++i) {
    samples[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * frequency * i / rate)));
  }
  return samples;
}

// The body of a "fmt " chunk: the 16 bytes every WAV has, then extra bytes.
inline std::vector<uint8_t> FmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                                    std::vector<uint8_t> extra = {}) {
  ByteWriter fmt;
  uint16_t align = static_cast<uint16_t>(channels * ((bits + 7) / 8));
  fmt.LE16(tag);
  fmt.LE16(channels);
  fmt.LE32(rate);
  fmt.LE32(rate * align);
  fmt.LE16(align);
  fmt.LE16(bits);
  fmt.Bytes(extra);
  return fmt.Take();
}

inline void Chunk(ByteWriter& out, const std::string& id, const std::vector<uint8_t>& body) {
  out.Text(id);
  out.LE32(static_cast<uint32_t>(body.size()));
  out.Bytes(body);
}

// RIFF, WAVE, then the given chunks.
inline std::vector<uint8_t> Riff(const std::vector<uint8_t>& chunks) {
  ByteWriter out;
  out.Text("RIFF");
  out.LE32(static_cast<uint32_t>(chunks.size() + 4));
  out.Text("WAVE");
  out.Bytes(chunks);
  return out.Take();
}

inline std::vector<uint8_t> Wav(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                                const std::vector<uint8_t>& data) {
  ByteWriter chunks;
  Chunk(chunks, "fmt ", FmtBody(tag, channels, rate, bits));
  Chunk(chunks, "data", data);
  return Riff(chunks.Take());
}

inline std::vector<uint8_t> PcmWav(const std::vector<int16_t>& samples, uint32_t rate, uint16_t channels = 1) {
  return Wav(WAVE_FORMAT_PCM, channels, rate, 16, Le16Bytes(samples));
}

// A reader holding 16-bit samples as LoadWav would leave them.
inline void FillReader(PhoneSound& reader, const std::vector<int16_t>& samples, uint32_t rate,
                       uint16_t channels = 1) {
  reader.format = PhoneWaveFormat{};
  reader.format.format_tag = WAVE_FORMAT_PCM;
  reader.format.channels = channels;
  reader.format.sample_rate = rate;
  reader.format.block_align = static_cast<uint16_t>(2 * channels);
  reader.format.byte_rate = rate * 2 * channels;
  reader.format.bits_per_sample = 16;
  reader.data = samples;
  reader.data_size = static_cast<uint32_t>(samples.size() * 2);
}

// Runs a program of PATH with these words; true when it ended normally.
inline bool RunProgram(const std::string& name, const std::vector<std::string>& words) {
  std::string program = platform::FindProgramOnPath(name);
  return !program.empty() && platform::RunProcess(program, words).EndedNormally();
}

inline std::vector<int16_t> FromLe16(const std::vector<uint8_t>& bytes) {
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>(static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
  }
  return samples;
}

// The ADPCM bytes of an MLD file, joined from its blocks; empty when the layout is wrong.
inline std::vector<uint8_t> MldAdpcm(const std::vector<uint8_t>& file) {
  std::vector<uint8_t> adpcm;
  ByteReader reader(file);
  reader.Skip(8);
  reader.Skip(reader.BE16());
  reader.Skip(8);   // "trac" and its length
  reader.Skip(35);  // the fixed events
  for (;;) {
    auto head = reader.Bytes(3);
    if (!reader.Ok() || head[2] != 0xFF) break;
    uint16_t length = reader.BE16();
    reader.Skip(9);
    auto block = reader.Bytes(length - 9u);
    if (!reader.Ok()) return {};
    adpcm.insert(adpcm.end(), block.begin(), block.end());
  }
  return adpcm;
}

// The ADPCM bytes of an MMF file's wave chunk.
inline std::vector<uint8_t> MmfAdpcm(const std::vector<uint8_t>& file) {
  static const uint8_t WAVE[] = {'M', 'w', 'a', 0x01};
  auto at = std::search(file.begin(), file.end(), std::begin(WAVE), std::end(WAVE));
  if (file.end() - at < 11) return {};
  ByteReader reader{std::span<const uint8_t>(file).subspan(static_cast<size_t>(at - file.begin()) + 4)};
  uint32_t size = reader.BE32();
  reader.Skip(3);  // wave type, rate
  auto bytes = reader.Bytes(size - 3);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace phone_fixtures
