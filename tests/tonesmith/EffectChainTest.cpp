/*
 * Feeds generated tones, clicks and silence through the effect chain and checks what comes out by
 * exact samples, peak, frequency, band power or length. Most tests go through Run, which starts
 * from the default settings, lets a small lambda change them, and returns the samples of the
 * result; the others call ApplyEffects directly. Since the chain normalises its output, levels are
 * compared as ratios inside one result or against the fixed normalised peak. GoogleTest builds a
 * new fixture for each test, so no test sees another's tone or messages.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/RecordingUi.h"
#include "tests/common/WaveFixtures.h"
#include "tonesmith/EffectChain.h"

namespace {

using wave_fixtures::MonoSound;
using wave_fixtures::PowerAt;
using wave_fixtures::Samples16;
using wave_fixtures::Tones;
using wave_fixtures::ZeroCrossingFrequency;

class EffectChainTest : public ::testing::Test {
 protected:
  // What the chain gives for settings changed from the defaults by change.
  static std::vector<int16_t> Run(const CWaveSound& source, void (*change)(EffectSettings&)) {
    EffectSettings settings = DefaultEffectSettings();
    change(settings);
    auto result = ApplyEffects(source, settings);
    EXPECT_TRUE(result.has_value());
    // EXPECT only records a failure and carries on, and ASSERT can't be used in a function that
    // returns a value, so this return keeps an empty result from being dereferenced below.
    if (!result) return {};
    EXPECT_TRUE(result->Is16BitMono());
    EXPECT_EQ(result->Format().sample_rate, 44100u);
    return Samples16(*result);
  }

  // Declared before scope_, so it is built first and destroyed last, and the scope never outlives
  // the UI it refers to.
  platform::RecordingUi ui_;
  platform::ScopedUi scope_{ui_};
  // One second of 440 Hz, as a loaded source would be.
  CWaveSound tone_ = MonoSound(Tones({440}, 44100, 44100, 13107));
};

int Peak(const std::vector<int16_t>& s, size_t begin, size_t end) {
  int peak = 0;
  // The sample is widened to int before abs, so -32768 gives 32768, which an int16_t could not
  // hold. An empty range gives 0.
  for (size_t i = begin; i < end; ++i) peak = std::max(peak, std::abs(int{s[i]}));
  return peak;
}

TEST_F(EffectChainTest, DefaultSettingsGiveTheRangeNormalised) {
  CWaveSound expected = CWaveSound::CopyRange(tone_, 1000, 3000);
  expected.Normalize(0.8);
  EXPECT_EQ(Run(tone_, [](EffectSettings& s) {
              s.range_start = 1000;
              s.range_end = 3000;
            }),
            Samples16(expected));
  // 0.8 of the full scale 32767 is 26213.6, so the nearest whole sample is 26214.
  EXPECT_EQ(Peak(Run(tone_, [](EffectSettings&) {}), 0, 44100), 26214);

  CWaveSound reversed = tone_;
  reversed.Reverse();
  reversed.Normalize(0.8);
  EXPECT_EQ(Run(tone_, [](EffectSettings& s) { s.reverse = 1; }), Samples16(reversed));
}

TEST_F(EffectChainTest, PitchAndLengthChangeFrequencyAndDurationIndependently) {
  struct Case {
    const char* name;
    int32_t pitch, length;
    double frequency;  // expected, Hz
    double frames;     // expected, with the overshoot of one period allowed
  };
  // Pitch is in cents and length in percent: 1200 cents doubles 440 Hz to 880, and 150 percent of
  // 44100 frames is 66150. For 150 cents the factor is 2^0.125, about 479.8 Hz; rounding to a
  // semitone would give 466.2 or 493.9, well outside the 0.4 percent allowed.
  const Case cases[] = {
      {"octave up, same length", 1200, 100, 880.0, 44100},
      {"octave up, half length", 1200, 50, 880.0, 22050},
      {"150 cents is not a whole semitone", 150, 100, 440.0 * std::pow(2.0, 150 / 1200.0), 44100},
      {"octave down, longer", -1200, 150, 220.0, 66150},
      {"same pitch, twice as long", 0, 200, 440.0, 88200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EffectSettings settings = DefaultEffectSettings();
    settings.pitch = c.pitch;
    settings.length = c.length;
    auto s = Samples16(*ApplyEffects(tone_, settings));
    // 250 frames leave room for one period of the lowest tone expected, 220 Hz, which is about 200
    // frames.
    EXPECT_NEAR(static_cast<double>(s.size()), c.frames, 250.0);
    EXPECT_NEAR(ZeroCrossingFrequency(s, 0, s.size()), c.frequency, c.frequency * 0.004);
  }
}

TEST_F(EffectChainTest, RisingRepeatGivesThreeEqualPartsEachASemitoneHigher) {
  auto s = Run(tone_, [](EffectSettings& settings) {
    settings.repeat_count = 3;
    settings.repeat_pattern = REPEAT_RISING;
  });
  ASSERT_NEAR(static_cast<double>(s.size()), 3 * 44100.0, 3 * 900.0);
  const size_t part = s.size() / 3;
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    // Gives 440, 466.2 and 493.9 Hz, so the 2 Hz tolerance is far smaller than the step between
    // two parts.
    const double expected = 440.0 * std::pow(2.0, k / 12.0);
    // The middle of each part, away from the joins.
    double measured = ZeroCrossingFrequency(s, k * part + 2000, (k + 1) * part - 2000);
    EXPECT_NEAR(measured, expected, 2.0);
  }
}

TEST_F(EffectChainTest, GrowingRepeatRaisesEachPartByATenth) {
  auto s = Run(tone_, [](EffectSettings& settings) {
    settings.repeat_count = 6;
    settings.repeat_pattern = REPEAT_GROWING;
  });
  ASSERT_EQ(s.size(), 6 * 44100u);
  const double first = Peak(s, 0, 44100);
  // Powers of 1.1: each part grows from the one before it. Adding a tenth of the first part each
  // time would end at 1.5, not 1.61. Dividing by the first part's peak cancels the common
  // normalising factor.
  const double gains[] = {1, 1.1, 1.21, 1.331, 1.4641, 1.61051};
  for (int k = 0; k < 6; ++k) {
    EXPECT_NEAR(Peak(s, k * 44100, (k + 1) * 44100) / first, gains[k], 0.001) << k;
  }
  // The last part is the loudest, so it sets the normalised peak, and the first ends up near 26214
  // / 1.61 = 16277.
  EXPECT_EQ(Peak(s, 5 * 44100, 6 * 44100), 26214);  // normalised together
}

TEST_F(EffectChainTest, WeakReverbAddsOneDelayOfTailHoldingOnlyTheEcho) {
  // A click at the very end of one second: its first echo lands in the tail, the second past it.
  std::vector<int16_t> click(44100, 0);
  for (int i = 0; i < 50; ++i) click[44050 + i] = static_cast<int16_t>(i % 2 ? -10000 : 10000);
  auto s = Run(MonoSound(click), [](EffectSettings& settings) { ApplyReverbPreset(settings, REVERB_PRESETS[1]); });
  // The delay is 4410 frames, so the result has 44100 + 4410 = 48510. The click at 44050 echoes at
  // 48460, filling the last 50 frames; a second echo would start at 52870.
  ASSERT_EQ(s.size(), 48510u);
  for (size_t i = 44100; i < 48460; ++i) ASSERT_EQ(s[i], 0) << i;
  for (size_t i = 0; i < 50; ++i) {
    // Also guards the division below, which would otherwise have a zero divisor.
    ASSERT_NE(s[44050 + i], 0);
    EXPECT_NEAR(s[48460 + i] / static_cast<double>(s[44050 + i]), 0.3, 0.001) << i;
  }
}

TEST_F(EffectChainTest, MidEmphasisKeepsMostlyTheMiddleTone) {
  CWaveSound mix = MonoSound(Tones({100, 2000}, 44100, 44100, 6000));
  auto s = Run(mix, [](EffectSettings& settings) { ApplyEqualiserPreset(settings, EQUALISER_PRESETS[2]); });
  ASSERT_EQ(s.size(), 44100u);
  // Measuring from frame 4410 leaves out the first tenth of a second, so the filter's start-up
  // does not count.
  const double low = PowerAt(s, 4410, 44100, 100), mid = PowerAt(s, 4410, 44100, 2000);
  EXPECT_GT(mid, 100 * low);
}

TEST_F(EffectChainTest, LowAndHighEmphasisKeepTheirBands) {
  CWaveSound mix = MonoSound(Tones({100, 12000}, 44100, 44100, 6000));
  auto low = Run(mix, [](EffectSettings& settings) { ApplyEqualiserPreset(settings, EQUALISER_PRESETS[1]); });
  EXPECT_GT(PowerAt(low, 4410, 44100, 100), 100 * PowerAt(low, 4410, 44100, 12000));
  auto high = Run(mix, [](EffectSettings& settings) { ApplyEqualiserPreset(settings, EQUALISER_PRESETS[3]); });
  EXPECT_GT(PowerAt(high, 4410, 44100, 12000), 100 * PowerAt(high, 4410, 44100, 100));
}

TEST_F(EffectChainTest, ASilentRangeStaysSilentThroughEveryStep) {
  CWaveSound silent = MonoSound(std::vector<int16_t>(44100, 0));
  auto s = Run(silent, [](EffectSettings& settings) {
    settings.reverse = 1;
    settings.pitch = 300;
    settings.length = 120;
    settings.repeat_count = 3;
    settings.repeat_pattern = REPEAT_RISING;
    ApplyEqualiserPreset(settings, EQUALISER_PRESETS[2]);
    ApplyReverbPreset(settings, REVERB_PRESETS[2]);
  });
  // Silence has no peak to scale by and no zero crossings to find a period from, so a division by
  // either would show here. The length must still grow, because the repeats are made even of
  // silence.
  EXPECT_GT(s.size(), 44100u);
  EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](int16_t v) { return v == 0; }));
}

TEST_F(EffectChainTest, ALengthChangeOfASoundWithoutRisingZeroCrossingsKeepsItsLength) {
  std::vector<int16_t> positive(30000);
  // The values run from 50 to 3049 and so never reach or cross zero.
  for (size_t i = 0; i < positive.size(); ++i) positive[i] = static_cast<int16_t>(50 + (i * 37) % 3000);
  for (int32_t length : {50, 150}) {
    EffectSettings settings = DefaultEffectSettings();
    settings.length = length;
    // If the length were applied, 50 and 150 percent would give about 15000 and 45000 frames.
    EXPECT_EQ(ApplyEffects(MonoSound(positive), settings)->Frames(), 30000u) << length;
  }
}

TEST_F(EffectChainTest, NothingIsBuiltWithoutASource) {
  EXPECT_FALSE(ApplyEffects(CWaveSound(WaveProgram::Tonesmith), DefaultEffectSettings()).has_value());
}

}  // namespace
