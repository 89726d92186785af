// Format changes: sample rate, bit width and channel count.

#include <cmath>

#include "common/WaveSound.h"
#include "common/WaveSoundSamples.h"

using wave_samples::ReadS16;
using wave_samples::WriteS16;

namespace {

// A 24-bit little-endian sample as a number.
int32_t ReadS24(const uint8_t* at) {
  // The top byte is widened to unsigned before its shift, so a set high bit never lands in a
  // signed int's sign position.
  uint32_t bits = at[0] | (at[1] << 8) | (static_cast<uint32_t>(at[2]) << 16);
  // Moving the sample to the top of the word puts its sign bit at bit 31, and the arithmetic shift
  // back copies it down: bytes FF FF FF become 0xFFFFFF00, then -1.
  return static_cast<int32_t>(bits << 8) >> 8;
}

// Keeps the low 24 bits, low byte first. ToMono's averages always fit, as a mean never leaves the
// range of its two inputs.
void WriteS24(uint8_t* at, int32_t value) {
  auto bits = static_cast<uint32_t>(value);
  at[0] = static_cast<uint8_t>(bits & 0xFF);
  at[1] = static_cast<uint8_t>((bits >> 8) & 0xFF);
  at[2] = static_cast<uint8_t>((bits >> 16) & 0xFF);
}

}  // namespace

// Walks the output frames and maps each back to a fractional place in the source. The old samples
// are read until the end, so the result is built in its own buffer and installed last.
void CWaveSound::Resample(uint32_t newRate) {
  if (newRate == format_.sample_rate) return;
  if (format_.channels != 1 && format_.channels != 2) {
    ShowTagMessage("channels");
    return;
  }
  if (format_.bits_per_sample != 8 && format_.bits_per_sample != 16) {
    ShowTagMessage("bitswidth");
    return;
  }
  // A block align that disagrees with the format, or a rate outside the convertible ones,
  // leaves the sound as it was (the caller sees the rate unchanged).
  if (!IsWellFormedPcm() || !IsConvertibleRate(format_.sample_rate) || !IsConvertibleRate(newRate)) return;

  const double ratio = static_cast<double>(newRate) / format_.sample_rate;
  const uint32_t block = format_.block_align;
  // Truncated to bytes, then to whole frames: 1001 frames of 16-bit stereo (4004 bytes) at half
  // the rate give 2002 bytes, so 500 frames.
  const uint64_t newBytes = static_cast<uint64_t>(SampleLength() * ratio);
  const uint64_t newFrames = newBytes / block;
  auto buffer = wave_samples::NewSampleBuffer(newFrames * block);
  if (!buffer) return;

  const uint32_t frames = Frames();
  const int channels = format_.channels;
  const bool eightBit = format_.bits_per_sample == 8;
  auto sample = [&](uint64_t frame, int channel) -> int32_t {
    const uint8_t* at = samples_.data() + frame * block;
    return eightBit ? at[channel] : ReadS16(at + 2 * channel);
  };
  for (uint64_t i = 0; i < newFrames; ++i) {
    uint8_t* out = buffer->data() + i * block;
    // Measured in source frames: at ratio 2, output frame 3 lies at 1.5, halfway between source
    // frames 1 and 2.
    const double position = static_cast<double>(i) / ratio;
    const auto base = static_cast<uint64_t>(position);
    const double fraction = position - static_cast<double>(base);
    for (int c = 0; c < channels; ++c) {
      int32_t value;
      if (base >= frames) {
        // Past the source comes silence, which is 128 for unsigned 8-bit samples.
        value = eightBit ? 128 : 0;
      } else {
        int32_t here = sample(base, c);
        // The last frame has no successor, so it is held instead of reading beyond the buffer.
        int32_t next = base + 1 < frames ? sample(base + 1, c) : here;
        // The result stays between the two neighbours, so the narrowing casts below lose nothing:
        // 100 and 103 at 0.5 give 101.
        value = here + static_cast<int32_t>(std::trunc((next - here) * fraction));
      }
      if (eightBit) {
        out[c] = static_cast<uint8_t>(value);
      } else {
        WriteS16(out + 2 * c, static_cast<int16_t>(value));
      }
    }
  }
  WaveFormat format = format_;
  format.sample_rate = newRate;
  format.byte_rate = newRate * block;
  Install(format, std::move(*buffer));
}

void CWaveSound::ChangeBitWidth(uint16_t targetBits) {
  if (format_.bits_per_sample == 8 && targetBits == 16) {
    Convert8To16();
  } else if (format_.bits_per_sample == 16 && targetBits == 8) {
    Convert16To8();
  }
}

void CWaveSound::Convert16To8() {
  if (format_.bits_per_sample != 16) return;
  const size_t count = samples_.size() / 2;
  std::vector<uint8_t> out(count);
  for (size_t i = 0; i < count; ++i) {
    // The shift rounds down and 128 moves the result to the unsigned range: -32768 becomes 0, -1
    // becomes 127, 32767 becomes 255.
    out[i] = static_cast<uint8_t>((ReadS16(&samples_[2 * i]) >> 8) + 128);
  }
  WaveFormat format = format_;
  format.byte_rate /= 2;
  format.block_align /= 2;
  format.bits_per_sample = 8;
  Install(format, std::move(out));
}

void CWaveSound::Convert8To16() {
  if (format_.bits_per_sample != 8) return;
  auto out = wave_samples::NewSampleBuffer(2 * static_cast<uint64_t>(samples_.size()));
  if (!out) return;
  for (size_t i = 0; i < samples_.size(); ++i) {
    // 0 becomes -32768, 128 becomes 0 and 255 becomes 32512; Convert16To8 turns each back into the
    // same byte.
    WriteS16(&(*out)[2 * i], static_cast<int16_t>((samples_[i] - 128) * 256));
  }
  WaveFormat format = format_;
  format.byte_rate *= 2;
  format.block_align = static_cast<uint16_t>(format.block_align * 2);
  format.bits_per_sample = 16;
  Install(format, std::move(*out));
}

void CWaveSound::Convert24To16() {
  if (format_.bits_per_sample != 24) return;
  const size_t count = samples_.size() / 3;
  std::vector<uint8_t> out(2 * count);
  for (size_t i = 0; i < count; ++i) {
    out[2 * i] = samples_[3 * i + 1];  // the low byte of the triple is dropped
    out[2 * i + 1] = samples_[3 * i + 2];
  }
  WaveFormat format = format_;
  // Multiplied before dividing, in 64 bits so that doubling cannot wrap: 288000 becomes 192000.
  format.byte_rate = static_cast<uint32_t>(static_cast<uint64_t>(format.byte_rate) * 2 / 3);
  format.block_align = static_cast<uint16_t>(format.block_align * 2 / 3);
  format.bits_per_sample = 16;
  Install(format, std::move(out));
}

// Takes 24-bit samples too, because OverlayFile matches the channels before the bit width.
void CWaveSound::ToMono() {
  if (format_.channels != 2) return;
  const int bits = format_.bits_per_sample;
  if (bits != 8 && bits != 16 && bits != 24) return;
  const size_t width = static_cast<size_t>(bits / 8);
  const size_t frames = samples_.size() / (2 * width);
  std::vector<uint8_t> out(frames * width);
  for (size_t i = 0; i < frames; ++i) {
    const uint8_t* in = &samples_[2 * width * i];
    uint8_t* at = &out[width * i];
    // Integer division truncates toward zero, as the averages are defined.
    if (bits == 8) {
      // Centred on 128 first, so truncation goes toward silence: 127 and 128 give 128, where a
      // plain mean would give 127.
      at[0] = static_cast<uint8_t>(128 + ((in[0] - 128) + (in[1] - 128)) / 2);
    } else if (bits == 16) {
      WriteS16(at, static_cast<int16_t>((ReadS16(in) + ReadS16(in + 2)) / 2));
    } else {
      WriteS24(at, (ReadS24(in) + ReadS24(in + 3)) / 2);
    }
  }
  WaveFormat format = format_;
  format.byte_rate /= 2;
  format.block_align /= 2;
  format.channels = 1;
  Install(format, std::move(out));
}

void CWaveSound::ToStereo() {
  if (format_.channels != 1) return;
  const size_t width = format_.bits_per_sample / 8;
  // Fewer than 8 bits would make the division below one by zero.
  if (width == 0) return;
  auto out = wave_samples::NewSampleBuffer(2 * static_cast<uint64_t>(samples_.size()));
  if (!out) return;
  const size_t count = samples_.size() / width;
  for (size_t i = 0; i < count; ++i) {
    for (size_t side = 0; side < 2; ++side) {
      std::copy_n(&samples_[width * i], width, &(*out)[width * (2 * i + side)]);
    }
  }
  // Cuts the room reserved for an incomplete last sample: 5 bytes of 16-bit mono reserve 10, but
  // two whole samples fill 8.
  out->resize(2 * width * count);
  WaveFormat format = format_;
  format.byte_rate *= 2;
  format.block_align = static_cast<uint16_t>(format.block_align * 2);
  format.channels = 2;
  Install(format, std::move(*out));
}
