/*
 * These tests write small WAV images into a temporary folder, load them through
 * LoadTonesmithSource and check either the sound that comes back or the refusal. A sound that
 * loads must be 16-bit mono at 44100 Hz, whatever rate, width or channel count it began with. A
 * refusal is an empty optional plus messages, which a recording UI collects so that their text and
 * order can be compared exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/RecordingUi.h"
#include "tests/common/WaveFixtures.h"
#include "tests/support/TempFolder.h"
#include "tonesmith/TonesmithSource.h"

namespace {

using testing_support::TempFolder;
using wave_fixtures::RiffBuilder;
using wave_fixtures::Samples16;

class TonesmithSourceTest : public ::testing::Test {
 protected:
  // Members are built in this order and destroyed in reverse, so ui_ outlives scope_, which is
  // constructed with a reference to it.
  platform::RecordingUi ui_;
  platform::ScopedUi scope_{ui_};
  TempFolder dir_;
};

TEST_F(TonesmithSourceTest, An8BitStereo22kHzFileBecomes16BitMono44kHzAtTheSourceLevel) {
  std::vector<uint8_t> frames;
  for (int i = 0; i < 2205; ++i) {
    // The sign flips every 10 frames: bytes 88 for frames 0 to 9, 168 for 10 to 19, around the
    // 8-bit midpoint 128.
    frames.push_back(static_cast<uint8_t>(128 + ((i / 10) % 2 ? 40 : -40)));  // left: a square
    frames.push_back(128);                                                  // right: silence
  }
  dir_.Write("in.wav", RiffBuilder().Fmt(2, 22050, 8).Chunk("LIST", {1, 2}).Chunk("data", frames).Bytes());
  auto sound = LoadTonesmithSource(dir_.File("in.wav"));
  ASSERT_TRUE(sound.has_value());
  EXPECT_TRUE(sound->Is16BitMono());
  EXPECT_EQ(sound->Format().sample_rate, 44100u);
  EXPECT_EQ(sound->Format().byte_rate, 88200u);
  // Doubling the rate from 22050 to 44100 Hz turns 2205 frames into 4410.
  EXPECT_EQ(sound->Frames(), 4410u);
  auto s = Samples16(*sound);
  int peak = 0;
  for (int16_t v : s) peak = std::max(peak, std::abs(int{v}));
  EXPECT_EQ(peak, 13107);  // trunc(32768 * 0.4)
  // Tonesmith's wording of the unknown-tag message, then nothing else.
  EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{"不明なタグが検出されました。 [LIST]"});
}

TEST_F(TonesmithSourceTest, TheLowestAndHighestConvertibleRatesAreWorkedOn) {
  for (uint32_t rate : {1000u, 192000u}) {
    dir_.Write("in.wav", RiffBuilder().Fmt(1, rate, 16).Chunk("data", std::vector<uint8_t>(4000, 9)).Bytes());
    auto sound = LoadTonesmithSource(dir_.File("in.wav"));
    ASSERT_TRUE(sound.has_value()) << rate;
    EXPECT_EQ(sound->Format().sample_rate, 44100u);
    // 4000 bytes are 2000 mono frames: 88200 expected at 1000 Hz, but 459.375 at 192000 Hz, so one
    // frame of rounding is allowed.
    EXPECT_NEAR(sound->Frames(), 2000.0 * 44100 / rate, 1) << rate;
  }
}

TEST_F(TonesmithSourceTest, SoundsTheEditorCannotWorkOnAreRefused) {
  const std::string refused = "処理できないＷＡＶファイルです。";
  auto badAlign = RiffBuilder().Fmt(1, 44100, 16).Chunk("data", {1, 2, 3, 4}).Bytes();
  // Offset 32 is 12 bytes of RIFF header, 8 of chunk header and 12 into "fmt ". The low byte of
  // the value 2 sits there, so clearing it gives 0.
  badAlign[32] = 0;  // block align 0
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"24 bits", RiffBuilder().Fmt(1, 44100, 24).Chunk("data", {1, 2, 3}).Bytes(), {refused}},
      {"three channels", RiffBuilder().Fmt(3, 44100, 16).Chunk("data", {1, 2, 3, 4, 5, 6}).Bytes(), {refused}},
      {"rate 0", RiffBuilder().Fmt(1, 0, 16).Chunk("data", {1, 2}).Bytes(), {refused}},
      // 26 KB at 1 Hz would resample into hundreds of megabytes.
      {"rate 1 Hz", RiffBuilder().Fmt(1, 1, 16).Chunk("data", std::vector<uint8_t>(26000, 7)).Bytes(), {refused}},
      {"rate 999 Hz", RiffBuilder().Fmt(1, 999, 16).Chunk("data", {1, 2}).Bytes(), {refused}},
      {"rate 192001 Hz", RiffBuilder().Fmt(1, 192001, 16).Chunk("data", {1, 2}).Bytes(), {refused}},
      {"block align 0", badAlign, {refused}},
      {"not a WAV file", {'I', 'D', '3', 0}, {"不明なタグが検出されました。 [RIFF]", refused}},
      // Compressed samples in the shape of 16-bit PCM were worked on as noise.
      {"MS ADPCM", RiffBuilder().FmtOf(2, 1, 44100, 16).Chunk("data", {1, 2, 3, 4}).Bytes(), {refused}},
      {"floating point inside WAVE_FORMAT_EXTENSIBLE",
       RiffBuilder().FmtOf(0xFFFE, 1, 44100, 16, wave_fixtures::ExtensibleExtra(3, 16)).Chunk("data", {1, 2}).Bytes(),
       {refused}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder keeps adding messages, so without this a case would also be compared with those
    // of the cases before it.
    ui_.messages.clear();
    dir_.Write("in.wav", c.bytes);
    EXPECT_FALSE(LoadTonesmithSource(dir_.File("in.wav")).has_value());
    EXPECT_EQ(ui_.MessageTexts(), c.messages);
  }
  ui_.messages.clear();
  EXPECT_FALSE(LoadTonesmithSource(dir_.File("none.wav")).has_value());
  // A missing file gives two messages, the specific one first and the general refusal after it.
  EXPECT_EQ(ui_.MessageTexts(), (std::vector<std::string>{"ファイルが見つかりませんでした。", refused}));
}

}  // namespace
