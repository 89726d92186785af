/*
 * Checks the MLD files that the MFI writer makes, byte by byte for a short sound and by walking
 * the track for long ones. A reader filled in memory is handed to an encoder as its source, and
 * the encoder mixes, resamples, encodes and writes. The tests then compare headers, block sizes,
 * waits and the end event with values worked out by hand. Messages go to ui_, because a sound over
 * the size limit is reported and yet written.
 */
#include <gtest/gtest.h>

#include "common/ByteReader.h"
#include "frameweaver/phonesound/PhoneSound.h"
#include "platform/ui/RecordingUi.h"
#include "tests/frameweaver/phonesound/PhoneSoundFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace phone_fixtures;
using testing_support::TempFolder;

// These 35 bytes stand between the track's length and the first ADPCM block. Where an event begins
// 00 FF FF, the next two bytes are the big-endian count of what follows: 00 0E is 14 bytes, 00 03
// is 3.
const std::vector<uint8_t> FIXED_EVENTS = Hex(
    "00 FF D0 00  00 FF CA 80"
    "  00 FF FF 00 0E 71 8F 81 01 01 89 01 01 83 01 01 8B 01 01"
    "  00 FF FF 00 03 71 81 3F");

class MfiWriterTest : public ::testing::Test {
 protected:
  // Runs the writer as the scene conversion does; the file's bytes, empty when none.
  std::vector<uint8_t> MakeMld(const std::vector<int16_t>& samples, uint32_t rate = 8000,
                               uint16_t channels = 1) {
    PhoneSound reader;
    FillReader(reader, samples, rate, channels);
    PhoneSound encoder;
    encoder.file_name = dir_.File("tmp_mobile.mld");
    encoder.size_limit = MFI_SIZE_LIMIT;
    // Only a pointer is kept, so the reader must live until MakeMld returns.
    encoder.source = &reader;
    made_ = encoder.MakeMld(MFI_DEVICE_MODEL, 8000, 100, encoder.file_name);
    return dir_.Has("tmp_mobile.mld") ? dir_.Read("tmp_mobile.mld") : std::vector<uint8_t>{};
  }

  platform::RecordingUi ui_;
  platform::ScopedUi scope_{ui_};
  TempFolder dir_;
  bool made_ = false;
};

TEST_F(MfiWriterTest, TenthOfASecondGivesTheWorkedExample) {
  auto file = MakeMld(Tone(440, 8000, 798));
  EXPECT_TRUE(made_);
  // 54 bytes up to the track's length, 35 of fixed events, a 14-byte block header, 399 of ADPCM
  // and 8 of closing events make 510. The length at offset 4 leaves out the first 8 bytes (01 F6 =
  // 502), and the track's length counts from offset 54 (01 C8 = 456).
  ASSERT_EQ(file.size(), 510u);
  EXPECT_EQ(Slice(file, 0, 54), Hex("6D 65 6C 6F 00 00 01 F6 00 24 01 01 01 73 6F 72 63 00 01 00"
                                    " 74 69 74 6C 00 0A 74 6D 70 5F 6D 6F 62 69 6C 65 76 65 72 73"
                                    " 00 04 30 33 30 30 74 72 61 63 00 00 01 C8"));
  EXPECT_EQ(Slice(file, 54, FIXED_EVENTS.size()), FIXED_EVENTS);
  EXPECT_EQ(Slice(file, 54 + 35, 14), Hex("00 FF FF 01 98 71 84 00 45 00 00 00 01 8F"));
  EXPECT_EQ(Slice(file, 502, 8), Hex("00 FF DE 00 0C FF DF 00"));
  EXPECT_TRUE(ui_.messages.empty());
}

// Two samples share a byte, so 799 samples fill 399 bytes and the last one has no partner. The
// whole files are compared, which covers the lengths and the timing too.
TEST_F(MfiWriterTest, AnOddLastSampleIsDropped) {
  auto samples = Tone(440, 8000, 799);
  auto odd = MakeMld(samples);
  samples.pop_back();
  auto even = MakeMld(samples);
  ASSERT_EQ(odd.size(), 510u);
  EXPECT_EQ(odd, even);
}

// Walks the track: the ADPCM block headers, the wait events and the end event.
struct Track {
  std::vector<std::vector<uint8_t>> blockHeaders;
  std::vector<size_t> blockSizes;
  size_t waits = 0;
  std::vector<uint8_t> end;
  bool whole = false;
};

// The result has whole set only if the track's length matches the bytes left, each wait has the
// expected form and the end event closes the file. Callers must check whole before they rely on
// the other fields.
Track ReadTrack(const std::vector<uint8_t>& file) {
  Track track;
  ByteReader reader(file);
  reader.Skip(8);
  reader.Skip(reader.BE16());
  reader.Skip(4);  // "trac"
  uint32_t length = reader.BE32();
  if (length != reader.Remaining()) return track;
  reader.Skip(35);  // the fixed events
  for (;;) {
    size_t at = reader.Position();
    auto head = reader.Bytes(3);
    // Ok() comes first because head has a third byte to look at only when the read succeeded.
    if (!reader.Ok() || head[2] != 0xFF) break;
    uint16_t l = reader.BE16();
    track.blockHeaders.push_back(Slice(file, at, 14));
    // The 16-bit length also counts 9 header bytes, so a block holds at most 65535 - 9 = 65526
    // bytes of ADPCM.
    track.blockSizes.push_back(l - 9u);
    reader.Skip(l);
  }
  // The three bytes read past the blocks were 00 FF DE; its 00 follows.
  if (reader.U8() != 0x00) return track;
  while (reader.Remaining() > 4) {
    auto wait = reader.Bytes(4);
    if (std::vector<uint8_t>(wait.begin(), wait.end()) != Hex("FF FF DE 00")) return track;
    ++track.waits;
  }
  auto end = reader.Bytes(4);
  track.end.assign(end.begin(), end.end());
  track.whole = reader.Ok() && reader.AtEnd();
  return track;
}

TEST_F(MfiWriterTest, LongSoundsAreCutIntoBlocksAndCoveredByWaits) {
  struct Case {
    size_t samples;
    std::vector<std::string> headers;
    std::vector<size_t> sizes;
    size_t waits;
    std::string end;
  };
  // The byte after 45 is 01 while another block follows and 00 in the last. The four bytes after
  // it give the size of the whole sound in the first block and zero in the next: 140000 samples
  // are 70000 bytes, 00 01 11 70. A wait stands for each full two seconds, and the end event's
  // first byte holds the rest in 128ths of a second, cut down: 17.5 s are 8 waits and 1.5 * 128 =
  // 192, C0.
  const Case cases[] = {
      {140000,
       {"00 FF FF FF FF 71 84 00 45 01 00 01 11 70", "00 FF FF 11 83 71 84 00 45 00 00 00 00 00"},
       {65526, 4474},
       8,
       "C0 FF DF 00"},
      // exactly one full block
      {131052, {"00 FF FF FF FF 71 84 00 45 00 00 00 FF F6"}, {65526}, 8, "30 FF DF 00"},
      // one byte more: a full block and a block of one byte
      {131054,
       {"00 FF FF FF FF 71 84 00 45 01 00 00 FF F7", "00 FF FF 00 0A 71 84 00 45 00 00 00 00 00"},
       {65526, 1},
       8,
       "30 FF DF 00"},
      // ten seconds: five waits
      {80000, {"00 FF FF 9C 49 71 84 00 45 00 00 00 9C 40"}, {40000}, 5, "00 FF DF 00"},
      // just under two seconds: none
      {15998, {"00 FF FF 1F 48 71 84 00 45 00 00 00 1F 3F"}, {7999}, 0, "FF FF DF 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.samples);
    auto file = MakeMld(Tone(300, 8000, c.samples));
    Track track = ReadTrack(file);
    ASSERT_TRUE(track.whole);
    ASSERT_EQ(track.blockHeaders.size(), c.headers.size());
    for (size_t i = 0; i < c.headers.size(); ++i) EXPECT_EQ(track.blockHeaders[i], Hex(c.headers[i]));
    EXPECT_EQ(track.blockSizes, c.sizes);
    EXPECT_EQ(track.waits, c.waits);
    EXPECT_EQ(track.end, Hex(c.end));
    uint32_t declared = (file[4] << 24) | (file[5] << 16) | (file[6] << 8) | file[7];
    EXPECT_EQ(declared, file.size() - 8);
  }
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(MfiWriterTest, DataOverTheSizeLimitIsReportedAndStillWritten) {
  auto file = MakeMld(Tone(300, 8000, 200002));  // N = 100001
  EXPECT_TRUE(made_);
  EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{"指定されたファイルサイズの制限を越えています。"});
  EXPECT_EQ(ReadTrack(file).blockSizes, (std::vector<size_t>{65526, 34475}));

  ui_.messages.clear();
  MakeMld(Tone(300, 8000, 200000));  // N = 100000: at the limit, no warning
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(MfiWriterTest, StereoCdSoundIsMixedAndResampledBeforeEncoding) {
  std::vector<int16_t> stereo(2 * 44100);
  for (size_t i = 0; i < 44100; ++i) {
    stereo[2 * i] = static_cast<int16_t>(i % 200 * 100);
    stereo[2 * i + 1] = static_cast<int16_t>(-(i % 300) * 50);
  }
  Track track = ReadTrack(MakeMld(stereo, 44100, 2));
  ASSERT_TRUE(track.whole);
  // 44100 stereo frames become 7982 mono samples, two to a byte. Without the mixing there would be
  // twice as many.
  EXPECT_EQ(track.blockSizes, std::vector<size_t>{7982 / 2});
}

TEST_F(MfiWriterTest, OnlySixteenBitSoundIsWritten) {
  PhoneSound reader;
  FillReader(reader, {1, 2, 3, 4}, 8000);
  // Set after FillReader, which always writes 16 here. The refusal has to come before the output
  // file is created.
  reader.format.bits_per_sample = 24;
  PhoneSound encoder;
  encoder.source = &reader;
  EXPECT_FALSE(encoder.MakeMld(MFI_DEVICE_MODEL, 8000, 100, dir_.File("tmp_mobile.mld")));
  EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{"対応していないビット数です。"});
  EXPECT_FALSE(dir_.Has("tmp_mobile.mld"));
}

TEST_F(MfiWriterTest, TitleIsTheOutputNameWithoutFolderAndExtension) {
  PhoneSound reader;
  FillReader(reader, Tone(440, 8000, 100), 8000);
  PhoneSound encoder;
  encoder.source = &reader;
  ASSERT_TRUE(encoder.MakeMld(MFI_DEVICE_MODEL, 8000, 100, dir_.File("着信音.v2.mld")));
  auto file = dir_.Read("着信音.v2.mld");
  std::string title = "着信音.v2";
  // The header's length is 26 plus the title's bytes, not its characters: for "tmp_mobile" it is
  // 26 + 10 = 36. Only the last extension is cut off, so ".v2" stays in the title.
  EXPECT_EQ(file[8] * 256 + file[9], static_cast<int>(26 + title.size()));
  EXPECT_EQ(std::string(file.begin() + 26, file.begin() + 26 + static_cast<long>(title.size())), title);
}

}  // namespace
