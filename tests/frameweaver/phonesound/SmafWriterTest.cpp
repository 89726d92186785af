/*
 * Encodes synthetic sound into .mmf files in a temporary folder and compares the bytes with a
 * known layout. Samples go into one PhoneSound that acts as the source, and a second one reads
 * from it and writes the file. Offsets up to 135 are fixed; what follows moves with the length of
 * the gate number, so later positions are worked out from that length. Messages land in a
 * recording UI, which lets the tests tell a refusal with a message from a silent one.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "frameweaver/phonesound/PhoneSound.h"
#include "frameweaver/phonesound/SmafFormat.h"
#include "platform/ui/RecordingUi.h"
#include "tests/frameweaver/phonesound/PhoneSoundFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace phone_fixtures;
using testing_support::TempFolder;

// Reads four bytes, high byte first. The index is not checked, so a caller must know that the file
// reaches at + 3.
uint32_t Be32At(const std::vector<uint8_t>& bytes, size_t at) {
  return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) | (uint32_t{bytes[at + 2]} << 8) |
         bytes[at + 3];
}

class SmafWriterTest : public ::testing::Test {
 protected:
  // Runs the writer as the scene conversion does; the file's bytes, empty when none.
  std::vector<uint8_t> MakeMmf(const std::vector<int16_t>& samples, uint32_t rate = 8000,
                               uint16_t channels = 1) {
    // The encoder only points at the reader, so the reader is declared first and outlives it.
    PhoneSound reader;
    FillReader(reader, samples, rate, channels);
    PhoneSound encoder;
    encoder.file_name = dir_.File("tmp_mobile.mmf");
    encoder.source = &reader;
    // The result is kept in made_ because the return value is already taken by the file's bytes.
    made_ = encoder.MakeMmf(8000, 0);
    return dir_.Has("tmp_mobile.mmf") ? dir_.Read("tmp_mobile.mmf") : std::vector<uint8_t>{};
  }

  // ui_ must stay above scope_, which is built with a reference to it; members are initialised in
  // the order of declaration.
  platform::RecordingUi ui_;
  platform::ScopedUi scope_{ui_};
  TempFolder dir_;
  bool made_ = false;
};

TEST_F(SmafWriterTest, TenthOfASecondGivesTheWorkedExample) {
  auto file = MakeMmf(Tone(440, 8000, 800));
  EXPECT_TRUE(made_);
  // 159 bytes of headers, 400 of ADPCM (800 samples at 4 bits), 2 of CRC and 2 of trailer make
  // 563. The size field holds 0x229 = 553, which leaves out the 8-byte header and the two trailer
  // bytes.
  ASSERT_EQ(file.size(), 563u);
  // Every chunk header in order, with the fixed contents between them.
  EXPECT_EQ(Slice(file, 0, 8), Hex("4D 4D 4D 44 00 00 02 29"));
  EXPECT_EQ(Slice(file, 8, 13), Hex("43 4E 54 49 00 00 00 05 00 32 01 FC 00"));
  // No title was set, and the chunk carries the 8 letters of "Untitled". Its sizes nest: 12 = 4 +
  // 8 inside, 20 = 8 + 12 outside.
  EXPECT_EQ(Slice(file, 21, 28), Hex("4F 50 44 41 00 00 00 14 44 63 68 80 00 00 00 0C 53 54 00 08"
                                     " 55 6E 74 69 74 6C 65 64"));
  EXPECT_EQ(Slice(file, 49, 28), Hex("4D 54 52 05 00 00 01 F6 02 00 02 02"
                                     " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));
  EXPECT_EQ(Slice(file, 77, 25), Hex("4D 74 73 75 00 00 00 11 F0 06 43 79 06 7F 7F F7 F0 07 43 79"
                                     " 06 7F 07 01 F7"));
  // The gate is 800 * 250 / 8000 + 1 = 26 = 0x1A. It stands twice, after the note and again before
  // the closing FF 2F 00.
  EXPECT_EQ(Slice(file, 102, 38), Hex("4D 74 73 71 00 00 00 1E 00 F0 07 43 79 06 7F 00 7F F7"
                                      " 00 B0 00 7D 00 B0 20 00 00 C0 00 00 90 00 7F 1A 1A FF 2F 00"));
  EXPECT_EQ(Slice(file, 140, 19), Hex("4D 74 73 70 00 00 01 9B 4D 77 61 01 00 00 01 93 20 1F 40"));
  // 400 ADPCM bytes, the CRC of everything before it, the trailer.
  uint16_t crc = SmafCrc16(std::span(file).first(559));
  // The CRC is stored high byte first, and it does not cover itself or the trailer.
  EXPECT_EQ(Slice(file, 559, 4), (std::vector<uint8_t>{static_cast<uint8_t>(crc >> 8),
                                                        static_cast<uint8_t>(crc), 0x1D, 0x0F}));
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(SmafWriterTest, CrcIsTheInvertedCcittCrcOfTheCatalogue) {
  // The check value of this CRC (CRC-16/GENIBUS) over the nine digits.
  std::string digits = "123456789";
  EXPECT_EQ(SmafCrc16(std::span(reinterpret_cast<const uint8_t*>(digits.data()), digits.size())), 0xD64E);
  // With no input the start value 0xFFFF is just inverted, which gives 0.
  EXPECT_EQ(SmafCrc16({}), 0x0000);
}

TEST_F(SmafWriterTest, GateTimeIsAVariableLengthNumber) {
  struct Case {
    uint32_t value;
    const char* bytes;
  };
  // Seven bits go in each byte, high group first, with 0x80 set on all but the last: 251 = 1 * 128
  // + 123 becomes 81 7B. The values sit on both sides of the steps at 128 and 16384.
  const Case cases[] = {
      {0, "00"},       {26, "1A"},       {127, "7F"},         {128, "81 00"},
      {251, "81 7B"},  {16383, "FF 7F"}, {16384, "81 80 00"}, {2097151, "FF FF 7F"},
  };
  for (const Case& c : cases) EXPECT_EQ(SmafVariableLength(c.value), Hex(c.bytes)) << c.value;
}

TEST_F(SmafWriterTest, GateTimeDecidesTheSequenceSize) {
  struct Case {
    size_t samples;
    const char* gate;
    uint32_t sequenceSize;
  };
  // Ticks are samples * 250 / 8000, and the sequence is 28 bytes plus two gates: 30, 32 or 34.
  const Case cases[] = {
      {4032, "7F", 30},          // 126 ticks + 1
      {4064, "81 00", 32},       // 127 ticks + 1: two bytes from 128 on
      {8000, "81 7B", 32},       // one second: 251
      {524256, "81 80 00", 34},  // 16383 ticks + 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.samples);
    auto file = MakeMmf(Tone(300, 8000, c.samples));
    // The reads below are at fixed offsets, so a missing or short file has to stop the test here.
    ASSERT_GT(file.size(), 140u);
    std::vector<uint8_t> gate = Hex(c.gate);
    EXPECT_EQ(Slice(file, 102, 4), Hex("4D 74 73 71"));
    EXPECT_EQ(Be32At(file, 106), c.sequenceSize);
    EXPECT_EQ(Slice(file, 135, gate.size()), gate);
    EXPECT_EQ(Slice(file, 135 + gate.size(), gate.size()), gate);
    // Sizes that follow from N and the gate's length: file chunk, track, stream PCM.
    size_t n = c.samples / 2, v = gate.size();
    EXPECT_EQ(Be32At(file, 4), 143 + 8 + n + 2 * v);
    EXPECT_EQ(Be32At(file, 4), file.size() - 10);
    EXPECT_EQ(Be32At(file, 53), 100 + n + 2 * v);
    uint16_t crc = SmafCrc16(std::span(file).first(file.size() - 4));
    EXPECT_EQ(file[file.size() - 4] * 256 + file[file.size() - 3], crc);
  }
}

TEST_F(SmafWriterTest, StereoAndOtherRatesAreConvertedFirstWithoutNormalising) {
  std::vector<int16_t> stereo(2 * 22050);
  for (size_t i = 0; i < 22050; ++i) stereo[2 * i] = stereo[2 * i + 1] = static_cast<int16_t>(i % 100);
  // The ratio 8000 / 22050 is cut to 362 thousandths, so one second comes out as 7982 samples, not
  // 8000.
  auto file = MakeMmf(stereo, 22050, 2);
  // 22050 Hz -> 8000 Hz: ratio 362, 44100 * 362 / 1000 = 15964 bytes, 3991 ADPCM bytes.
  size_t streamAt = 102 + 8 + Be32At(file, 106);
  EXPECT_EQ(Slice(file, streamAt, 4), Hex("4D 74 73 70"));
  EXPECT_EQ(Be32At(file, streamAt + 4), 3991u + 11);
  // 15964 * 250 / 16000 is 249 in whole numbers, so the gate is 250, written as 81 7A.
  EXPECT_EQ(Slice(file, 135, 2), SmafVariableLength(15964 * 250 / 16000 + 1));
}

TEST_F(SmafWriterTest, OutputNameTakesMmfInPlaceOfTheExtension) {
  PhoneSound reader;
  FillReader(reader, Tone(440, 8000, 100), 8000);
  PhoneSound encoder;
  encoder.source = &reader;
  encoder.title = "着信";
  encoder.file_name = dir_.File("scene.sound.wav");
  ASSERT_TRUE(encoder.MakeMmf(8000, 0));
  auto file = dir_.Read("scene.sound.mmf");
  // The title is stored as Shift_JIS, two bytes for each of the two characters, hence the length
  // 4.
  EXPECT_EQ(Slice(file, 39, 6), Hex("00 04 92 85 90 4D"));  // the title's length and its bytes

  // Without a dot in the file's own name nothing is written, even under a dotted folder.
  std::filesystem::create_directory(dir_.Path() + "/folder.d");
  // The second path has a dot only in its folder, which must not be taken for the start of an
  // extension.
  for (std::string name : {dir_.File("noextension"), dir_.File("folder.d/noextension")}) {
    encoder.file_name = name;
    EXPECT_FALSE(encoder.MakeMmf(8000, 0));
  }
  EXPECT_EQ(dir_.AllFiles(), (std::vector<std::string>{"scene.sound.mmf"}));
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(SmafWriterTest, OnlySixteenBitSoundIsWritten) {
  PhoneSound reader;
  FillReader(reader, {1, 2, 3, 4}, 8000);
  // Only the declared depth changes, after the samples are in; the writer must refuse on that
  // alone, with one message and no file.
  reader.format.bits_per_sample = 32;
  PhoneSound encoder;
  encoder.source = &reader;
  encoder.file_name = dir_.File("tmp_mobile.mmf");
  EXPECT_FALSE(encoder.MakeMmf(8000, 0));
  EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{"対応していないビット数です。"});
  EXPECT_FALSE(dir_.Has("tmp_mobile.mmf"));
}

}  // namespace
