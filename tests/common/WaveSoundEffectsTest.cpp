/*
 * Runs the sound effects on small 16-bit sounds and compares the resulting samples, lengths and
 * frequencies. Each test builds a sound from chosen samples or sine tones, applies an effect in
 * place and reads the samples back. Exact lists are used where the arithmetic is fixed, and
 * tolerances where an effect works in whole periods of the tone. The last test feeds formats the
 * effects do not handle and expects neither a change nor a message.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "common/WaveSound.h"
#include "platform/ui/RecordingUi.h"
#include "tests/common/WaveFixtures.h"

namespace {

using wave_fixtures::Le16Bytes;
using wave_fixtures::MonoSound;
using wave_fixtures::Samples16;
using wave_fixtures::Tones;
using wave_fixtures::ZeroCrossingFrequency;

class WaveSoundEffectsTest : public ::testing::Test {
 protected:
  platform::RecordingUi ui_;
  // Declared after ui_ because it refers to it: members are built in this order and destroyed in
  // reverse, so the recorder outlives the scope.
  platform::ScopedUi scope_{ui_};
};

TEST_F(WaveSoundEffectsTest, NormaliseScalesThePeakAndSaturates) {
  // Some sample falls within 0.025 of a step from the sine's crest, so after rounding the peak is
  // the full 8000.
  CWaveSound tone = MonoSound(Tones({1000}, 44100, 4410, 8000));
  tone.Normalize(0.8);
  auto s = Samples16(tone);
  int peak = 0;
  for (int16_t v : s) peak = std::max(peak, std::abs(int{v}));
  EXPECT_EQ(peak, 26214);  // trunc(8000 * 32768 / 8000 * 0.8)

  // The peak 16384 gives a factor of 2: 32768 does not fit and becomes 32767, while -32768 just
  // fits.
  CWaveSound loud = MonoSound({16384, -16384, 8192});
  loud.Normalize(1.0);
  EXPECT_EQ(Samples16(loud), (std::vector<int16_t>{32767, -32768, 16384}));

  // A peak of 0 offers nothing to divide by, so silence has to come back as it was.
  CWaveSound silent = MonoSound(std::vector<int16_t>(100, 0));
  silent.Normalize(0.8);
  EXPECT_EQ(Samples16(silent), std::vector<int16_t>(100, 0));
}

TEST_F(WaveSoundEffectsTest, GainTruncatesTowardZeroAndSaturates) {
  CWaveSound sound = MonoSound({20000, -20000, -3, 3});
  sound.Gain(2.0);
  EXPECT_EQ(Samples16(sound), (std::vector<int16_t>{32767, -32768, -6, 6}));
  // Each gain works on the previous result: 32767 * 0.5 = 16383.5 gives 16383, and below -3 * 0.3
  // = -0.9 gives 0, not -1.
  sound.Gain(0.5);
  EXPECT_EQ(Samples16(sound), (std::vector<int16_t>{16383, -16384, -3, 3}));
  sound.Gain(0.3);
  EXPECT_EQ(Samples16(sound), (std::vector<int16_t>{4914, -4915, 0, 0}));
}

TEST_F(WaveSoundEffectsTest, EchoAddsTapsAtEachDelayWithATailOfOneDelay) {
  // 30 frames per second: a delay of 0.1 s is 3 frames.
  CWaveSound impulse = MonoSound({10000, 0, 0, 0, 0, 0, 0, 0, 0, -4000}, 30);
  // The sound itself is halved, and tap k adds half the sample * 0.5 / k: 10000 gives 5000, then
  // 2500, 1250, 833 and 625 at frames 3, 6, 9 and 12. The -4000 at frame 9 has only its first tap,
  // -1000, because the result ends one delay after the input, at 10 + 3 frames.
  impulse.Echo(0.1, 0.5, 4);
  EXPECT_EQ(Samples16(impulse),
            (std::vector<int16_t>{5000, 0, 0, 2500, 0, 0, 1250, 0, 0, -2000 + 833, 0, 0, 625 - 1000}));

  // The same per channel in stereo; sums saturate.
  CWaveSound stereo(WaveProgram::Tonesmith);
  stereo.SetSamples(2, 10, 16, Le16Bytes({32767, -100, 32767, 0}));
  stereo.Echo(0.1, 2.0, 3);  // one frame of delay
  // Left in the last frame is 32767 from the first tap plus 16383 from the second, held at 32767.
  // Right there is the second tap of -100 alone: -50 * 2.0 / 2 = -50.
  EXPECT_EQ(Samples16(stereo), (std::vector<int16_t>{16383, -50, 32767, -100, 32767, -50}));
}

TEST_F(WaveSoundEffectsTest, ReverseReversesFrames) {
  CWaveSound stereo(WaveProgram::Tonesmith);
  stereo.SetSamples(2, 44100, 16, Le16Bytes({1, 2, 3, 4, 5, 6}));
  stereo.Reverse();
  // Whole frames change places; left stays before right within each pair.
  EXPECT_EQ(Samples16(stereo), (std::vector<int16_t>{5, 6, 3, 4, 1, 2}));
}

TEST_F(WaveSoundEffectsTest, PitchResamplingByTwoDoublesTheFrequencyAndHalvesTheLength) {
  CWaveSound tone = MonoSound(Tones({1000}, 44100, 44100));
  tone.PitchResample(2.0);
  auto s = Samples16(tone);
  ASSERT_EQ(s.size(), 22050u);
  EXPECT_NEAR(ZeroCrossingFrequency(s, 0, s.size()), 2000.0, 2.0);
  // The rate stays, so half as many frames play in half the time, an octave higher.
  EXPECT_EQ(tone.Format().sample_rate, 44100u);

  CWaveSound same = MonoSound({1, 5, -7});
  same.PitchResample(1.0);
  EXPECT_EQ(Samples16(same), (std::vector<int16_t>{1, 5, -7}));
}

TEST_F(WaveSoundEffectsTest, TimeStretchReachesItsTargetKeepingThePitch) {
  struct Case {
    double ratio;
    int spacingFactor;
  };
  for (Case c : {Case{0.5, 2}, Case{0.8, 2}, Case{1.25, 2}, Case{2.0, 2}, Case{0.7, 8}, Case{1.6, 8}}) {
    SCOPED_TRACE(c.ratio);
    CWaveSound tone = MonoSound(Tones({440}, 44100, 44100));
    tone.TimeStretch(c.ratio, c.spacingFactor);
    auto s = Samples16(tone);
    // The ratio is a speed: 0.5 asks for 88200 frames, 2.0 for 22050.
    const double target = 44100 / c.ratio;
    // A pass overshoots by at most one period (spacing + one cycle of the tone).
    const double slack = 100.0 * c.spacingFactor + 101;
    // Slowing down adds periods and may end above the target; speeding up removes them and may end
    // below it. The slack is 301 frames for factor 2 and 901 for factor 8.
    if (c.ratio < 1) {
      EXPECT_GE(s.size(), target - 1);
      EXPECT_LE(s.size(), target + slack);
    } else {
      EXPECT_LE(s.size(), target + 1);
      EXPECT_GE(s.size(), target - slack);
    }
    EXPECT_NEAR(ZeroCrossingFrequency(s, 0, s.size()), 440.0, 3.0);
  }
}

TEST_F(WaveSoundEffectsTest, TimeStretchWithoutRisingZeroCrossingsKeepsTheLength) {
  std::vector<int16_t> positive(20000);
  // A sawtooth from 100 to 799 never goes below zero, so it offers no period to repeat or drop.
  for (size_t i = 0; i < positive.size(); ++i) positive[i] = static_cast<int16_t>(100 + i % 700);
  for (double ratio : {0.5, 2.0}) {
    CWaveSound sound = MonoSound(positive);
    sound.TimeStretch(ratio, 2);
    EXPECT_EQ(Samples16(sound), positive);
  }
}

TEST_F(WaveSoundEffectsTest, SemitoneShiftKeepsTheLengthAndMovesThePitch) {
  CWaveSound tone = MonoSound(Tones({441}, 44100, 44100));
  // Twelve semitones are one octave, a factor of 2: 441 Hz becomes 882 Hz. The length is only near
  // the original, since stretching works in whole periods.
  tone.ShiftSemitones(12, 8);
  auto s = Samples16(tone);
  EXPECT_NEAR(static_cast<double>(s.size()), 44100.0, 1800.0);
  EXPECT_NEAR(ZeroCrossingFrequency(s, 0, s.size()), 882.0, 5.0);
}

TEST_F(WaveSoundEffectsTest, EffectsLeaveSoundsTheyDoNotHandleUnchanged) {
  const std::vector<uint8_t> bytes = {1, 200, 3, 250, 5, 100};
  void (*effects[])(CWaveSound&) = {
      [](CWaveSound& s) { s.Normalize(0.8); },      [](CWaveSound& s) { s.Reverse(); },
      [](CWaveSound& s) { s.PitchResample(2.0); },  [](CWaveSound& s) { s.ShiftSemitones(3, 8); },
      [](CWaveSound& s) { s.TimeStretch(0.5, 2); }, [](CWaveSound& s) { s.Gain(3.0); },
      [](CWaveSound& s) { s.Echo(0.1, 0.5, 2); },
  };
  for (uint16_t channels : {uint16_t{1}, uint16_t{3}}) {
    for (auto effect : effects) {
      CWaveSound sound(WaveProgram::Tonesmith);
      // The same six bytes serve as six 8-bit mono frames and as one 16-bit frame of three
      // channels.
      sound.SetSamples(channels, 44100, channels == 1 ? 8 : 16, bytes);
      effect(sound);
      EXPECT_EQ(std::vector<uint8_t>(sound.Samples().begin(), sound.Samples().end()), bytes);
    }
  }
  EXPECT_TRUE(ui_.messages.empty());
}

}  // namespace
