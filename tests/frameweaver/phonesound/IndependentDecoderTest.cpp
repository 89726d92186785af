// Readers nobody here wrote decode our phone sounds: ffmpeg's G.726 decoder and its Yamaha
// ADPCM decoder give back the prepared sound.

#include <gtest/gtest.h>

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

// ffmpeg's G.726 decoder wraps, rather than clips, the few samples where the coder's
// overshoot on full-scale (normalised) sound passes 16 bits; those are put back.
std::vector<int16_t> Unwrapped(const std::vector<int16_t>& decoded, const std::vector<int16_t>& reference) {
  std::vector<int16_t> out(decoded.size());
  for (size_t i = 0; i < decoded.size(); ++i) {
    int difference = decoded[i] - (i < reference.size() ? reference[i] : 0);
    int value = decoded[i] + (difference > 32768 ? -65536 : difference < -32768 ? 65536 : 0);
    out[i] = static_cast<int16_t>(std::clamp(value, -32768, 32767));
  }
  return out;
}

TEST_F(IndependentDecoderTest, FfmpegG726DecoderGivesBackTheMfiSound) {
  struct Case {
    const char* name;
    std::vector<int16_t> samples;
  };
  // Two seconds each: more than one second of state to get wrong. The pure tone drives the
  // predictor to the tone detector and the transition resets.
  const Case cases[] = {{"440 Hz", Tone(440, 8000, 16000, 6000)}, {"sweep", Sweep(16000, 3000)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhoneSound reader;
    FillReader(reader, c.samples, 8000);
    PhoneSound encoder;
    encoder.source = &reader;
    ASSERT_TRUE(encoder.MakeMld(MFI_DEVICE_MODEL, 8000, 100, dir_.File("tone.mld")));
    std::vector<uint8_t> adpcm = MldAdpcm(dir_.Read("tone.mld"));
    ASSERT_EQ(adpcm.size(), 8000u);
    dir_.Write("tone.g726", adpcm);

    auto decoded = Decode({"-f", "g726le", "-code_size", "4", "-sample_rate", "8000"}, "tone.g726");
    ASSERT_EQ(decoded.size(), 16000u);
    // encoder.data is the prepared (normalised) sound.
    EXPECT_GE(SnrDb(encoder.data, Unwrapped(decoded, encoder.data)), 20.0);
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
