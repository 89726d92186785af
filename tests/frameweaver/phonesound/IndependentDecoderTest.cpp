// Readers nobody here wrote decode our phone sounds: ffmpeg's G.726 decoder and its Yamaha
// ADPCM decoder give back the prepared sound.

#include <gtest/gtest.h>

#include <random>

#include "frameweaver/phonesound/G726Encoder.h"
#include "frameweaver/phonesound/PhoneSound.h"
#include "platform/process/ProgramSearch.h"
#include "platform/ui/RecordingUi.h"
#include "tests/frameweaver/phonesound/PhoneSoundFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace phone_fixtures;
using testing_support::TempFolder;

class IndependentDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(platform::FindProgramOnPath("ffmpeg").empty()) << "ffmpeg is installed by scripts/install-deps.sh"; }

  // ffmpeg's decoding of input (with the input options given) as 16-bit mono samples.
  std::vector<int16_t> Decode(const std::vector<std::string>& inputOptions, const std::string& input) {
    std::vector<std::string> words = {"-hide_banner", "-loglevel", "error", "-y"};
    words.insert(words.end(), inputOptions.begin(), inputOptions.end());
    words.insert(words.end(), {"-i", dir_.File(input), "-f", "s16le", "-acodec", "pcm_s16le", dir_.File("decoded.raw")});
    EXPECT_TRUE(RunProgram("ffmpeg", words));
    return dir_.Has("decoded.raw") ? FromLe16(dir_.Read("decoded.raw")) : std::vector<int16_t>{};
  }

  platform::RecordingUi ui_;
  platform::ScopedUi scope_{ui_};
  TempFolder dir_;
};

// A rising sweep from 200 Hz to 3000 Hz.
std::vector<int16_t> Sweep(size_t count, double amplitude) {
  std::vector<int16_t> samples(count);
  double phase = 0;
  for (size_t i = 0; i < count; ++i) {
    double frequency = 200 + 2800.0 * static_cast<double>(i) / static_cast<double>(count);
    phase += 2 * std::numbers::pi * frequency / 8000;
    samples[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(phase)));
  }
  return samples;
}

// Something like speech at 8000 Hz: a glottal pulse train whose pitch glides between 100 and
// 200 Hz, through two formant resonators that move with each syllable, under a syllable
// envelope, with a burst of hiss between syllables. Loud onsets and sharp pulses are what
// drive the coder past full scale.
std::vector<int16_t> SpeechLike(size_t count) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> noise(-1.0, 1.0);
  const double formants[][2] = {{700, 1200}, {300, 2300}, {500, 900}, {400, 2000}};
  std::vector<double> out(count);
  double phase = 0;
  double y1[2] = {0, 0}, y2[2] = {0, 0};
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / 8000;
    const double syllable = t * 4;  // four syllables a second
    const size_t which = static_cast<size_t>(syllable) % 4;
    const double within = syllable - std::floor(syllable);
    const bool voiced = within < 0.75;
    phase += (150 + 50 * std::sin(2 * std::numbers::pi * 0.7 * t)) / 8000;
    double excitation = 0;
    if (phase >= 1) {
      phase -= 1;
      excitation = voiced ? 1.0 : 0.0;
    }
    if (!voiced) excitation = 0.3 * noise(random);
    double value = excitation;
    for (int f = 0; f < 2; ++f) {
      // A two-pole resonator at the formant, bandwidth about 100 Hz.
      const double r = std::exp(-std::numbers::pi * 100 / 8000);
      const double c = 2 * r * std::cos(2 * std::numbers::pi * formants[which][f] / 8000);
      const double y = value + c * y1[f] - r * r * y2[f];
      y2[f] = y1[f];
      y1[f] = y;
      value = y;
    }
    out[i] = value * (voiced ? std::sin(std::numbers::pi * within / 0.75) : 1.0);
  }
  double peak = 0;
  for (double v : out) peak = std::max(peak, std::abs(v));
  std::vector<int16_t> samples(count);
  for (size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(std::lround(out[i] / peak * 30000));
  return samples;
}

// A ladder of full-scale tones across the phone band, 100 Hz to 3900 Hz in steps of 100 Hz,
// an eighth of a second each, without a jump in phase between them.
std::vector<int16_t> ToneLadder() {
  std::vector<int16_t> samples;
  double phase = 0;
  for (int frequency = 100; frequency <= 3900; frequency += 100) {
    for (int i = 0; i < 1000; ++i) {
      phase += 2 * std::numbers::pi * frequency / 8000;
      samples.push_back(static_cast<int16_t>(std::lround(32767 * std::sin(phase))));
    }
  }
  return samples;
}

// Full-scale sound (MakeMld normalises its peak to 32767), where the coder's reconstruction
// overshoots unless the encoder keeps it inside the 14-bit range: ffmpeg's decoder, like the
// Recommendation's, then wraps from one end of the range to the other. Checked as decoded,
// with nothing put back.
TEST_F(IndependentDecoderTest, FfmpegG726DecoderGivesBackFullScaleMfiSoundWithoutWrapping) {
  struct Case {
    const char* name;
    std::vector<int16_t> samples;
  };
  // Two seconds each: more than one second of state to get wrong. The pure tone drives the
  // predictor to the tone detector and the transition resets.
  const Case cases[] = {{"440 Hz", Tone(440, 8000, 16000, 32767)},
                        {"1800 Hz", Tone(1800, 8000, 16000, 32767)},
                        {"sweep", Sweep(16000, 32767)},
                        {"tone ladder", ToneLadder()},
                        {"speech-like", SpeechLike(16000)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhoneSound reader;
    FillReader(reader, c.samples, 8000);
    PhoneSound encoder;
    encoder.source = &reader;
    ASSERT_TRUE(encoder.MakeMld(MFI_DEVICE_MODEL, 8000, 100, dir_.File("tone.mld")));
    std::vector<uint8_t> adpcm = MldAdpcm(dir_.Read("tone.mld"));
    ASSERT_EQ(adpcm.size(), c.samples.size() / 2);
    dir_.Write("tone.g726", adpcm);

    auto decoded = Decode({"-f", "g726le", "-code_size", "4", "-sample_rate", "8000"}, "tone.g726");
    ASSERT_EQ(decoded.size(), c.samples.size());
    // encoder.data is the prepared (normalised) sound. A wrapped sample lies loud on the
    // other side of zero from a loud sample of the sound.
    size_t wrapped = 0;
    for (size_t i = 0; i < decoded.size(); ++i) {
      int sound = encoder.data[i];
      wrapped += std::abs(sound) > 16384 && std::abs(decoded[i]) > 16384 && (sound < 0) != (decoded[i] < 0);
    }
    EXPECT_EQ(wrapped, 0u);
    EXPECT_GE(SnrDb(encoder.data, decoded), 20.0);
  }
}

TEST_F(IndependentDecoderTest, FfmpegYamahaDecoderGivesBackTheSmafSound) {
  PhoneSound reader;
  FillReader(reader, Tone(440, 22050, 44100, 6000), 22050);
  PhoneSound encoder;
  encoder.source = &reader;
  encoder.file_name = dir_.File("tone.mmf");
  ASSERT_TRUE(encoder.MakeMmf(8000, 0));
  std::vector<uint8_t> adpcm = MmfAdpcm(dir_.Read("tone.mmf"));
  ASSERT_EQ(adpcm.size(), encoder.data.size() / 2);

  // The wave data wrapped in a WAV file of format tag 0x0020 (Yamaha ADPCM), 4 bits, mono.
  dir_.Write("tone.wav", Wav(0x0020, 1, 8000, 4, adpcm));
  auto decoded = Decode({}, "tone.wav");
  ASSERT_EQ(decoded.size(), adpcm.size() * 2);
  EXPECT_GE(SnrDb(encoder.data, decoded), 20.0);
}

}  // namespace
