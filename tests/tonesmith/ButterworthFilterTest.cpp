/*
 * Checks the filter through FilterSamples on 16-bit little-endian sample bytes, and
 * CButterworthFilter directly for its frequency limits and bypass. Steady tones give the gain of
 * each kind, while a stereo signal shows that channels stay separate and that overshoot is
 * limited. The remaining cases expect unsupported formats and kinds to leave the bytes unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/common/WaveFixtures.h"
#include "tonesmith/ButterworthFilter.h"

namespace {

using wave_fixtures::Le16Bytes;
using wave_fixtures::Rms;
using wave_fixtures::Tones;

// Gain of the filter for a steady tone, measured after the filter has settled.
double GainAt(int32_t kind, float first, float second, double frequency) {
  auto bytes = Le16Bytes(Tones({frequency}, 44100, 44100, 10000));
  FilterSamples(kind, first, second, bytes.data(), static_cast<uint32_t>(bytes.size()), 1, 44100, 16);
  std::vector<int16_t> out;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    out.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
  }
  // Only the second half is measured, which leaves out the start-up transient. A sine of amplitude
  // 10000 has an RMS of about 7071, so an unchanged tone gives 1.0.
  return Rms(out, 22050, 44100) / (10000 / std::sqrt(2.0));
}

TEST(ButterworthFilterTest, EachKindPassesItsBandAndIsThreeDecibelsDownAtItsCorners) {
  struct Case {
    const char* name;
    int32_t kind;
    float first, second;
    double frequency, gain, tolerance;
  };
  // 0.707 is 3 dB down. A second-order low-pass an octave above its corner gives 1 / sqrt(1 +
  // 2^4), about 0.24. At 1730, near the geometric middle of 1000 and 3000, a low-pass and a
  // high-pass of that order each give about 0.95, together 0.9.
  const double corner = 1 / std::sqrt(2.0);
  const Case cases[] = {
      {"low-pass: pass band", 0, 0, 500, 50, 1.0, 0.01},
      {"low-pass: corner", 0, 0, 500, 500, corner, 0.01},
      {"low-pass: an octave above has 12 dB less", 0, 0, 500, 1000, 0.24, 0.02},
      {"low-pass: stop band", 0, 0, 500, 8000, 0.004, 0.004},
      {"high-pass: pass band", 1, 8000, 0, 16000, 1.0, 0.02},
      {"high-pass: corner", 1, 8000, 0, 8000, corner, 0.01},
      {"high-pass: stop band", 1, 8000, 0, 500, 0.004, 0.004},
      {"band: middle", 2, 1000, 3000, 1730, 0.9, 0.05},
      {"band: below", 2, 1000, 3000, 100, 0.01, 0.01},
      {"band: above", 2, 1000, 3000, 15000, 0.03, 0.03},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(GainAt(c.kind, c.first, c.second, c.frequency), c.gain, c.tolerance) << c.name;
  }
}

TEST(ButterworthFilterTest, OtherRatesWidthsAndKindsLeaveTheSamplesAlone) {
  const auto original = Le16Bytes(Tones({5000}, 44100, 5000));
  struct Case {
    int32_t kind;
    uint32_t rate;
    int bits;
  };
  // One case each for another rate and another width, then kinds just outside 0 to 2 on either
  // side.
  for (Case c : {Case{0, 22050, 16}, Case{0, 44100, 8}, Case{3, 44100, 16}, Case{-1, 44100, 16}}) {
    auto bytes = original;
    FilterSamples(c.kind, 100, 500, bytes.data(), static_cast<uint32_t>(bytes.size()), 1, c.rate, c.bits);
    EXPECT_EQ(bytes, original) << c.kind << " " << c.rate << " " << c.bits;
  }
}

TEST(ButterworthFilterTest, StereoChannelsAreFilteredApartAndOvershootSaturates) {
  // Left: a full-scale 100 Hz square wave, whose low-passed edges overshoot; right: 5 kHz.
  std::vector<int16_t> frames;
  auto right = Tones({5000}, 44100, 44100, 10000);
  for (size_t i = 0; i < 44100; ++i) {
    // The sign changes every 220 frames, so a full period is 440 frames, about 100 Hz.
    frames.push_back((i / 220) % 2 ? -32768 : 32767);
    frames.push_back(right[i]);
  }
  auto bytes = Le16Bytes(frames);
  FilterSamples(0, 0, 500, bytes.data(), static_cast<uint32_t>(bytes.size()), 2, 44100, 16);
  std::vector<int16_t> left, filteredRight;
  for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
    left.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
    filteredRight.push_back(static_cast<int16_t>(bytes[i + 2] | (bytes[i + 3] << 8)));
  }
  // 5 kHz is ten times the corner, so about a hundredth of 7071 remains, near 71. Leakage from the
  // loud left channel would push it over 100.
  EXPECT_LT(Rms(filteredRight, 4410, 44100), 100);
  int clipped = 0;
  for (size_t i = 4410; i < 44100; ++i) {
    const bool high = (i / 220) % 2 == 0;
    // A wrapped overshoot would flip the sign in the middle of a half period.
    if (i % 220 > 60 && i % 220 < 200) {
      ASSERT_EQ(left[i] > 0, high) << i;
    }
    clipped += left[i] == 32767 || left[i] == -32768;
  }
  // Without a sample at a limit, the sign check above would not have exercised saturation.
  EXPECT_GT(clipped, 0);
}

TEST(ButterworthFilterTest, FrequenciesOutsideTheUsableRangeAreNotTaken) {
  CButterworthFilter filter(44100.0f);
  EXPECT_EQ(filter.FirstFrequency(), 1.0f);
  EXPECT_EQ(filter.SecondFrequency(), 22049.0f);
  // Zero, half the sample rate and a negative value are refused, and the earlier frequencies stay.
  filter.SetFrequency(1, 0.0f);
  filter.SetFrequency(1, 22050.0f);
  filter.SetFrequency(2, -5.0f);
  EXPECT_EQ(filter.FirstFrequency(), 1.0f);
  EXPECT_EQ(filter.SecondFrequency(), 22049.0f);
  filter.SetFrequency(1, 1000.0f);
  filter.SetFrequency(2, 3000.0f);
  EXPECT_EQ(filter.FirstFrequency(), 1000.0f);
  EXPECT_EQ(filter.SecondFrequency(), 3000.0f);

  float samples[3] = {0.5f, -0.25f, 1.0f};
  filter.SetKind(CButterworthFilter::BAND);
  // Bypass must leave the samples as they are even with a kind and both corners set.
  filter.Process(samples, 3, /*bypass=*/true);
  EXPECT_EQ(samples[0], 0.5f);
  EXPECT_EQ(samples[2], 1.0f);
}

}  // namespace
