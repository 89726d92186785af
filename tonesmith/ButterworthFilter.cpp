/*
 * Runs a channel's samples through one or two second-order recursive sections, and applies such
 * filters to interleaved 16-bit sound. A new kind or an accepted frequency recomputes the
 * coefficients but keeps the sections' past samples, so the next Process call carries on from the
 * old history. FilterSamples gives each channel its own filter, settles kind and frequencies
 * before the first sample, then converts, filters and writes back block by block.
 */
#include "tonesmith/ButterworthFilter.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "common/WaveSoundSamples.h"

// At 44100 Hz the starting frequencies are 1 and 22049, both inside the range SetFrequency
// accepts. kind_ is still LOW_PASS here, so only section1_ is computed.
CButterworthFilter::CButterworthFilter(float sampleRate)
    : rate_(sampleRate),
      damping_(std::numbers::sqrt2_v<float>),
      first_(1.0f),
      second_(sampleRate * 0.5f - 1.0f) {
  ComputeCoefficients();
}

float CButterworthFilter::Section::Run(float x) {
  float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
  // The older slot is filled before the newer one is overwritten; the other way round both would
  // hold the same sample.
  x2 = x1;
  x1 = x;
  y2 = y1;
  y1 = y;
  return y;
}

void CButterworthFilter::SetKind(int32_t kind) {
  if (kind < LOW_PASS || kind > BAND) return;
  kind_ = kind;
  ComputeCoefficients();
}

void CButterworthFilter::SetFrequency(int which, float hz) {
  // At 0 Hz SetLowPass would divide by zero, and at half the rate the tangent's angle reaches
  // pi/2. Written as a negation, the test also refuses NaN.
  if (!(hz > 0.0f && hz < rate_ * 0.5f)) return;
  if (which == 1) {
    first_ = hz;
  } else if (which == 2 && first_ < second_) {
    second_ = hz;
  } else {
    return;
  }
  ComputeCoefficients();
}

void CButterworthFilter::SetLowPass(Section& section, float hz) const {
  const double c = 1.0 / std::tan(std::numbers::pi * hz / rate_);
  // At 11025 Hz and rate 44100 c is 1, so b0 = 1 / 3.414 = 0.293, b1 = 0.586, a1 = 0 and a2 =
  // 0.172: a constant input keeps its level (1.172 / 1.172).
  const double b0 = 1.0 / (c * c + damping_ * c + 1.0);
  section.b0 = static_cast<float>(b0);
  section.b1 = static_cast<float>(2.0 * b0);
  section.b2 = static_cast<float>(b0);
  section.a1 = static_cast<float>(2.0 * b0 * (1.0 - c * c));
  section.a2 = static_cast<float>(b0 * (c * c - damping_ * c + 1.0));
}

void CButterworthFilter::SetHighPass(Section& section, float hz) const {
  const double k = std::tan(std::numbers::pi * hz / rate_);
  const double b0 = 1.0 / (k * k + damping_ * k + 1.0);
  section.b0 = static_cast<float>(b0);
  // The minus sign makes b0 + b1 + b2 zero, so a constant input dies away.
  section.b1 = static_cast<float>(-2.0 * b0);
  section.b2 = static_cast<float>(b0);
  section.a1 = static_cast<float>(2.0 * b0 * (k * k - 1.0));
  section.a2 = static_cast<float>(b0 * (k * k - damping_ * k + 1.0));
}

void CButterworthFilter::ComputeCoefficients() {
  switch (kind_) {
    case LOW_PASS:
      SetLowPass(section1_, second_);
      break;
    case HIGH_PASS:
      SetHighPass(section1_, first_);
      break;
    default:
      SetHighPass(section1_, first_);
      SetLowPass(section2_, second_);
      break;
  }
}

void CButterworthFilter::Process(float* samples, size_t count, bool bypass) {
  if (bypass) return;
  for (size_t i = 0; i < count; ++i) {
    float y = section1_.Run(samples[i]);
    if (kind_ == BAND) y = section2_.Run(y);
    samples[i] = y;
  }
}

void FilterSamples(int32_t kind, float firstHz, float secondHz, uint8_t* samples,
                   uint32_t byteLength, int channels, uint32_t sampleRate, int bits) {
  if (sampleRate != 44100 || bits != 16 || channels < 1) return;
  if (kind < CButterworthFilter::LOW_PASS || kind > CButterworthFilter::BAND) return;

  std::vector<CButterworthFilter> filters;
  for (int c = 0; c < channels; ++c) {
    CButterworthFilter& filter = filters.emplace_back(static_cast<float>(sampleRate));
    filter.SetKind(kind);
    filter.SetFrequency(1, firstHz);
    // The low-pass of kinds 0 and 2 runs at the second frequency.
    if (kind != CButterworthFilter::HIGH_PASS) filter.SetFrequency(2, secondHz);
  }

  // Blocks of 4096 bytes of whole frames; the filters' state runs on across blocks.
  constexpr uint32_t BLOCK_BYTES = 4096;
  const uint32_t frameBytes = 2u * static_cast<uint32_t>(channels);
  const uint32_t framesPerBlock = BLOCK_BYTES / frameBytes;
  // More than 2048 channels make a frame larger than a block; a step of 0 would keep the loop
  // below from ending.
  if (framesPerBlock == 0) return;
  // Rounds down, so the bytes of an incomplete last frame stay as they are.
  const uint32_t frames = byteLength / frameBytes;
  float buffer[BLOCK_BYTES / 2];
  for (uint32_t start = 0; start < frames; start += framesPerBlock) {
    const uint32_t count = std::min(framesPerBlock, frames - start);
    for (int c = 0; c < channels; ++c) {
      uint8_t* first = samples + static_cast<size_t>(start) * frameBytes + 2 * static_cast<size_t>(c);
      for (uint32_t i = 0; i < count; ++i) {
        buffer[i] = wave_samples::ReadS16(first + static_cast<size_t>(i) * frameBytes) / 32768.0f;
      }
      filters[static_cast<size_t>(c)].Process(buffer, count);
      for (uint32_t i = 0; i < count; ++i) {
        wave_samples::WriteS16(first + static_cast<size_t>(i) * frameBytes,
                               wave_samples::Saturate16(static_cast<double>(buffer[i]) * 32768.0));
      }
    }
  }
}
