// Sounds in the other encodings that WAV files carry (A-law and mu-law made by sox, PCM
// inside WAVE_FORMAT_EXTENSIBLE, a WAV that ffmpeg streamed to a pipe) load as the same
// sound in plain PCM does, and tonesmith-cli makes of them files that sox reads, with the
// samples it makes of the plain one.

#include <gtest/gtest.h>

#include "platform/ui/RecordingUi.h"
#include "tests/common/WaveFixtures.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"
#include "tonesmith/TonesmithSource.h"

namespace {

using testing_support::NativeOf;
using testing_support::RunCommand;
using testing_support::ShellQuote;
using testing_support::TempFolder;
using wave_fixtures::RiffBuilder;
using wave_fixtures::SnrDb;

class SourceEncodingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One second of two tones, 16-bit mono at 44100 Hz.
    const auto samples = wave_fixtures::Tones({330, 1234}, 44100, 44100, 6000);
    const auto data = wave_fixtures::Le16Bytes(samples);
    dir_.Write("plain.wav", RiffBuilder().Fmt(1, 44100, 16).Chunk("data", data).Bytes());
    dir_.Write("extensible.wav", RiffBuilder()
                                     .FmtOf(0xFFFE, 1, 44100, 16, wave_fixtures::ExtensibleExtra(1, 16))
                                     .Chunk("data", data)
                                     .Bytes());
    ASSERT_EQ(Shell("sox " + Quoted("plain.wav") + " -e a-law " + Quoted("alaw.wav")).exitCode, 0);
    ASSERT_EQ(Shell("sox " + Quoted("plain.wav") + " -e u-law " + Quoted("ulaw.wav")).exitCode, 0);
    ASSERT_EQ(Shell("ffmpeg -hide_banner -loglevel error -i " + Quoted("plain.wav") +
                    " -fflags +bitexact -f wav pipe:1 > " + Quoted("streamed.wav"))
                  .exitCode,
              0);
    // What a pipe gets: the RIFF and data sizes are left at 0xFFFFFFFF.
    const auto streamed = dir_.Read("streamed.wav");
    ASSERT_GE(streamed.size(), 44u);
    EXPECT_EQ(std::vector<uint8_t>(streamed.begin() + 36, streamed.begin() + 44),
              (std::vector<uint8_t>{'d', 'a', 't', 'a', 0xFF, 0xFF, 0xFF, 0xFF}));
  }

  std::string Quoted(const std::string& name) const { return ShellQuote(NativeOf(dir_.File(name))); }
  static testing_support::CommandResult Shell(const std::string& command) { return RunCommand(command); }

  // The samples of a WAV file as sox reads them; fails the test when sox refuses it.
  std::vector<int16_t> SoxSamples(const std::string& name) {
    auto raw = RunCommand("sox " + Quoted(name) + " -t raw -e signed -b 16 -L - 2>/dev/null");
    EXPECT_EQ(raw.exitCode, 0) << name;
    std::vector<int16_t> samples(raw.output.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
      auto low = static_cast<uint8_t>(raw.output[2 * i]);
      auto high = static_cast<uint8_t>(raw.output[2 * i + 1]);
      samples[i] = static_cast<int16_t>(low | (high << 8));
    }
    return samples;
  }

  TempFolder dir_;
};

struct EncodingCase {
  const char* file;
  double minSnrDb;  // 999: sample for sample the same
};
const EncodingCase ENCODINGS[] = {
    {"alaw.wav", 30}, {"ulaw.wav", 30}, {"extensible.wav", 999}, {"streamed.wav", 999}};

TEST_F(SourceEncodingsTest, EachEncodingLoadsAsTheSameSoundInPlainPcm) {
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);
  auto plain = LoadTonesmithSource(dir_.File("plain.wav"));
  ASSERT_TRUE(plain.has_value());
  for (const EncodingCase& c : ENCODINGS) {
    SCOPED_TRACE(c.file);
    auto sound = LoadTonesmithSource(dir_.File(c.file));
    ASSERT_TRUE(sound.has_value());
    EXPECT_EQ(sound->Format().format_tag, 1);
    EXPECT_EQ(sound->Frames(), plain->Frames());
    EXPECT_GE(SnrDb(wave_fixtures::Samples16(*plain), wave_fixtures::Samples16(*sound)), c.minSnrDb);
  }
  EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{});
}

TEST_F(SourceEncodingsTest, TheCliWritesOfEachEncodingWhatSoxReadsAsTheResultOfThePlainSound) {
  auto run = [&](const std::string& in, const std::string& out) {
    return Shell("\"" TONESMITH_CLI "\" " + Quoted(in) + " " + Quoted(out) + " --reverse --eq mid 2>&1");
  };
  auto made = run("plain.wav", "plain-out.wav");
  ASSERT_EQ(made.exitCode, 0) << made.output;
  const auto expected = SoxSamples("plain-out.wav");
  ASSERT_EQ(expected.size(), 44100u);
  for (const EncodingCase& c : ENCODINGS) {
    SCOPED_TRACE(c.file);
    made = run(c.file, "out.wav");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    EXPECT_EQ(made.output, "");
    const auto samples = SoxSamples("out.wav");
    EXPECT_EQ(samples.size(), expected.size());
    EXPECT_GE(SnrDb(expected, samples), c.minSnrDb);
  }
}

}  // namespace
