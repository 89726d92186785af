// The effect chain's results, byte for byte: checksums recorded from the chain as it stood
// before its inner loops were made faster. Any change of a sample is a fault here, since
// a saved result must not change with the program's version.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/ui/RecordingUi.h"
#include "tests/common/WaveFixtures.h"
#include "tests/support/Fnv1a.h"
#include "tonesmith/ButterworthFilter.h"
#include "tonesmith/EffectChain.h"

namespace {

// A rising sweep with an overtone and a slow swell: zero crossings of every spacing, and
// peaks that the gains and echoes push into saturation.
std::vector<int16_t> Sweep(size_t frames, double phaseOffset) {
  std::vector<int16_t> out(frames);
  double phase = phaseOffset;
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / 44100.0;
    phase += 2 * std::numbers::pi * (200.0 + 1200.0 * t) / 44100.0;
    const double swell = 0.55 + 0.45 * std::sin(2 * std::numbers::pi * 1.3 * t);
    out[i] = static_cast<int16_t>(std::lround(swell * (16000.0 * std::sin(phase) + 9000.0 * std::sin(2 * phase))));
  }
  return out;
}

uint64_t Checksum(const CWaveSound& sound) {
  testing_support::Fnv1a hash;
  const auto samples = sound.Samples();
  hash.AddValue(static_cast<uint64_t>(samples.size()));
  hash.Add(samples.data(), samples.size());
  return hash.Value();
}

struct ChainCase {
  const char* name;
  void (*change)(EffectSettings&);
  uint64_t checksum;
};

void Equaliser(EffectSettings& s, int row) { ApplyEqualiserPreset(s, EQUALISER_PRESETS[row]); }
void Reverb(EffectSettings& s, int row) { ApplyReverbPreset(s, REVERB_PRESETS[row]); }

const ChainCase CHAIN_CASES[] = {
    {"defaults", [](EffectSettings&) {}, 0x685c942dee124250},
    {"the bench's chain: +300 cents, 120 %, 3 rising, mid, strong",
     [](EffectSettings& s) {
       s.pitch = 300, s.length = 120, s.repeat_count = 3, s.repeat_pattern = REPEAT_RISING;
       Equaliser(s, 2), Reverb(s, 2);
     },
     0xf464de4ff77e7641},
    {"-700 cents, 60 %, 4 falling, low, weak",
     [](EffectSettings& s) {
       s.pitch = -700, s.length = 60, s.repeat_count = 4, s.repeat_pattern = REPEAT_FALLING;
       Equaliser(s, 1), Reverb(s, 1);
     },
     0x9d7aa62d8905544b},
    {"+150 cents, 200 %, 6 growing, high",
     [](EffectSettings& s) {
       s.pitch = 150, s.length = 200, s.repeat_count = 6, s.repeat_pattern = REPEAT_GROWING;
       Equaliser(s, 3);
     },
     0x3c0736958dcb71d7},
    {"reversed range, 5 fading, strong",
     [](EffectSettings& s) {
       s.reverse = 1, s.range_start = 1000, s.range_end = 40000, s.repeat_count = 5;
       s.repeat_pattern = REPEAT_FADING;
       Reverb(s, 2);
     },
     0xd5e3ca32879a79e6},
    {"6 growing into saturation, strong: taps of both signs meet the limits",
     [](EffectSettings& s) {
       s.repeat_count = 6, s.repeat_pattern = REPEAT_GROWING;
       Reverb(s, 2);
     },
     0xc7674f366c1dc5cb},
    {"+1200 cents, 50 %", [](EffectSettings& s) { s.pitch = 1200, s.length = 50; }, 0x33cb1f6fc7d99b85},
    {"-1200 cents, 150 %, 2 same, mid",
     [](EffectSettings& s) {
       s.pitch = -1200, s.length = 150, s.repeat_count = 2, s.repeat_pattern = REPEAT_SAME;
       Equaliser(s, 2);
     },
     0xaa04f9de0591da53},
};

TEST(EffectChainChecksumTest, EveryStepGivesTheSameBytesAsBefore) {
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);
  const CWaveSound source = wave_fixtures::MonoSound(Sweep(66150, 0.0));
  for (const ChainCase& c : CHAIN_CASES) {
    EffectSettings settings = DefaultEffectSettings();
    c.change(settings);
    auto result = ApplyEffects(source, settings);
    ASSERT_TRUE(result.has_value()) << c.name;
    EXPECT_EQ(Checksum(*result), c.checksum) << c.name << std::hex << ": 0x" << Checksum(*result);
  }
}

// The chain only gives these mono sounds, but they are members of the shared sound and run
// channel by channel on stereo as well.
TEST(EffectChainChecksumTest, StereoOperationsGiveTheSameBytesAsBefore) {
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);
  const auto left = Sweep(30000, 0.0), right = Sweep(30000, 1.0);
  std::vector<int16_t> frames;
  for (size_t i = 0; i < left.size(); ++i) frames.insert(frames.end(), {left[i], right[i]});
  CWaveSound sound(WaveProgram::Tonesmith);
  sound.SetSamples(2, 44100, 16, wave_fixtures::Le16Bytes(frames));
  sound.PitchResample(1.37);
  sound.TimeStretch(0.7, LENGTH_SPACING);
  sound.ShiftSemitones(-3, SEMITONE_SPACING);
  sound.Gain(1.9);
  FilterSamples(2, 700, 5000, sound.MutableSamples().data(), sound.SampleLength(), 2, 44100, 16);
  sound.Echo(0.1, 0.9, 3);
  sound.Normalize(0.8);
  EXPECT_EQ(Checksum(sound), 0xb424fe49648a8da5u) << std::hex << "0x" << Checksum(sound);
}

// The echo adds the taps source sample by source sample, so a sample takes its farthest tap
// first: here +10922 and +16383 saturate before -32768 arrives. Summed nearest first, the
// same taps would give 10920.
TEST(EffectChainChecksumTest, EchoTapsMeetTheLimitsInTheOrderOfTheirSources) {
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);
  std::vector<int16_t> samples(1000, 0);
  samples[0] = 32767, samples[250] = 32767, samples[500] = -32768, samples[750] = 32767;
  CWaveSound sound = wave_fixtures::MonoSound(samples, 1000);
  sound.Echo(0.25, 2.0, 3);
  const auto out = wave_fixtures::Samples16(sound);
  ASSERT_EQ(out.size(), 1250u);
  EXPECT_EQ(out[750], -1);
}

}  // namespace
