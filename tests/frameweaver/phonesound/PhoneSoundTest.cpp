/*
 * Covers the steps a sound goes through before it is encoded: loading a WAV, turning its samples
 * into 16-bit PCM, changing channels, resampling, normalising and writing the finished bytes.
 * Loading is tested with files built chunk by chunk, including damaged ones, and the later steps
 * with readers filled in memory. The steps change data, data_size and the format fields of one
 * object together, so many tests check these side by side. A refused load must leave exactly one
 * message in ui_.
 */
#include "frameweaver/phonesound/PhoneSound.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "platform/ui/RecordingUi.h"
#include "tests/common/WaveFixtures.h"
#include "tests/frameweaver/phonesound/PhoneSoundFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace phone_fixtures;
using testing_support::TempFolder;
using wave_fixtures::ExtensibleExtra;

class PhoneSoundTest : public ::testing::Test {
 protected:
  // Loads bytes written to a file; the messages shown are in ui_.
  bool Load(PhoneSound& sound, const std::vector<uint8_t>& bytes) {
    dir_.Write("in.wav", bytes);
    return sound.LoadWav(dir_.File("in.wav"));
  }

  platform::RecordingUi ui_;
  platform::ScopedUi scope_{ui_};
  TempFolder dir_;
};

TEST_F(PhoneSoundTest, FormatBlockTakesAtMost18BytesOfTheFmtChunk) {
  struct Case {
    const char* name;
    uint16_t tag;
    std::vector<uint8_t> extra;
    // The size field as the file states it, even when fewer bytes follow: the 18-byte chunk claims
    // 0x16 = 22 extra bytes and has none.
    uint16_t extraSize;
  };
  const Case cases[] = {
      {"16-byte chunk", WAVE_FORMAT_PCM, {}, 0},
      {"18-byte chunk", WAVE_FORMAT_PCM, {0x16, 0x00}, 0x16},
      {"longer chunk", WAVE_FORMAT_PCM, {0x02, 0x00, 0xAA, 0xBB, 0xCC, 0xDD}, 2},  // the rest is skipped
      {"PCM inside WAVE_FORMAT_EXTENSIBLE", WAVE_FORMAT_EXTENSIBLE, ExtensibleExtra(WAVE_FORMAT_PCM, 16), 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteWriter chunks;
    Chunk(chunks, "fmt ", FmtBody(c.tag, 2, 22050, 16, c.extra));
    Chunk(chunks, "data", Le16Bytes({1, -2, 300, -400}));
    PhoneSound sound;
    ASSERT_TRUE(Load(sound, Riff(chunks.Take())));
    // Plain PCM is expected in every row: the extensible tag is replaced by the format named
    // inside its extra bytes.
    EXPECT_EQ(sound.format.format_tag, 1);
    EXPECT_EQ(sound.format.channels, 2);
    EXPECT_EQ(sound.format.sample_rate, 22050u);
    EXPECT_EQ(sound.format.byte_rate, 88200u);
    EXPECT_EQ(sound.format.block_align, 4);
    EXPECT_EQ(sound.format.bits_per_sample, 16);
    EXPECT_EQ(sound.format.extra_size, c.extraSize);
    EXPECT_EQ(sound.data_size, 8u);
    EXPECT_EQ(sound.data, (std::vector<int16_t>{1, -2, 300, -400}));
    EXPECT_EQ(sound.file_name, dir_.File("in.wav"));
  }
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(PhoneSoundTest, FirstDataBytesAnywhereAreTheSamples) {
  ByteWriter chunks;
  ByteWriter list;
  // The reader takes the first "data" it meets instead of stepping from chunk to chunk, so these
  // bytes win over the real chunk. They also come before "fmt ", which shows that the two tags may
  // stand in either order.
  list.Text("data");  // inside a chunk that comes before the real one
  list.LE32(4);
  list.Bytes(Le16Bytes({7, 8}));
  Chunk(chunks, "LIST", list.Take());
  Chunk(chunks, "fmt ", FmtBody(WAVE_FORMAT_PCM, 1, 8000, 16));
  Chunk(chunks, "data", Le16Bytes({1, 2, 3, 4}));
  PhoneSound sound;
  ASSERT_TRUE(Load(sound, Riff(chunks.Take())));
  EXPECT_EQ(sound.data, (std::vector<int16_t>{7, 8}));
}

// A data size that its writer could not know (a WAV written to a pipe, a cut file) runs to
// the end of the file, as in the programs' other WAV reader.
TEST_F(PhoneSoundTest, DataOfUnknownSizeRunsToTheEnd) {
  for (const auto& c : wave_fixtures::StreamedDataCases()) {
    SCOPED_TRACE(c.name);
    PhoneSound sound;
    ASSERT_TRUE(Load(sound, c.bytes));
    // The samples of these cases are raw bytes, so the loaded values are turned back into bytes,
    // and data_size can be compared with the byte count directly.
    EXPECT_EQ(Le16Bytes(sound.data), c.samples);
    EXPECT_EQ(sound.data_size, c.samples.size());
  }
}

TEST_F(PhoneSoundTest, DamagedFilesAreRefusedWithTheirMessage) {
  // With tag 1, one channel and 8000 Hz the result is a valid format. Each refused row changes one
  // of these, so its message can come from that field alone.
  auto fmt = [](uint16_t tag, uint16_t channels, uint32_t rate) {
    ByteWriter chunks;
    Chunk(chunks, "fmt ", FmtBody(tag, channels, rate, 16));
    return chunks.Take();
  };
  auto withData = [](std::vector<uint8_t> chunks) {
    ByteWriter out;
    out.Bytes(chunks);
    Chunk(out, "data", Le16Bytes({1, 2}));
    return out.Take();
  };
  auto extensible = [](uint16_t subFormat) {
    ByteWriter chunks;
    Chunk(chunks, "fmt ", FmtBody(WAVE_FORMAT_EXTENSIBLE, 1, 8000, 32, ExtensibleExtra(subFormat, 32)));
    return chunks.Take();
  };
  // The tag is the very end of the file, with no room for its four size bytes. It is refused with
  // the same message as a file without the tag.
  std::vector<uint8_t> dataAtTheEnd = Riff(fmt(1, 1, 8000));
  for (char c : std::string("data")) dataAtTheEnd.push_back(static_cast<uint8_t>(c));
  std::vector<uint8_t> fmtAtTheEnd = Riff({});
  for (char c : std::string("fmt ")) fmtAtTheEnd.push_back(static_cast<uint8_t>(c));
  std::vector<uint8_t> noWave = Riff(withData(fmt(1, 1, 8000)));
  // Offset 8 is the W of "WAVE", after "RIFF" and the four size bytes. Lower case must not match.
  noWave[8] = 'w';

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"empty file", {}, "RIFF"},
      {"no RIFF", Hex("52 49 46 58 04 00 00 00 57 41 56 45"), "RIFF"},
      {"no WAVE", noWave, "WAVE"},
      {"no fmt", Riff(withData({})), "fmt"},
      {"fmt tag without its size", fmtAtTheEnd, "fmt"},
      {"no data", Riff(fmt(1, 1, 8000)), "data"},
      {"data tag without its size", dataAtTheEnd, "data"},
      {"float samples (tag 3)", Riff(withData(fmt(3, 1, 8000))), "This is not pcm data."},
      {"ADPCM (tag 2)", Riff(withData(fmt(2, 1, 8000))), "This is not pcm data."},
      {"float samples inside WAVE_FORMAT_EXTENSIBLE", Riff(withData(extensible(3))), "This is not pcm data."},
      {"no channels", Riff(withData(fmt(1, 0, 8000))), "This is not pcm data."},
      {"six channels", Riff(withData(fmt(1, 6, 8000))), "This is not pcm data."},
      {"rate 0", Riff(withData(fmt(1, 1, 0))), "This is not pcm data."},
      {"rate 999 Hz", Riff(withData(fmt(1, 1, 999))), "This is not pcm data."},
      {"rate 192001 Hz", Riff(withData(fmt(1, 1, 192001))), "This is not pcm data."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder keeps messages from earlier rows, and the exact comparison below would fail on
    // them.
    ui_.messages.clear();
    PhoneSound sound;
    EXPECT_FALSE(Load(sound, c.bytes));
    EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{c.message});
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].style, platform::MessageStyle::Ok);
  }

  ui_.messages.clear();
  PhoneSound sound;
  EXPECT_FALSE(sound.LoadWav(dir_.File("missing.wav")));
  EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{"file is not found"});
}

// Random damage of a valid file, as a fuzzer would try it: under the sanitizers nothing is
// read or written astray, a refusal says why, and what is accepted goes through both writers.
TEST_F(PhoneSoundTest, RandomlyDamagedWavFilesAreReadSafely) {
  // 400 samples read as two channels are 200 frames: 800 bytes of data after a 44-byte header.
  const std::vector<uint8_t> valid = PcmWav(Tone(440, 11025, 400), 11025, 2);
  // The fixed seed gives the same damage on every run, so a round number in a failure is enough to
  // find it again.
  std::mt19937 random(4321);
  for (int round = 0; round < 400; ++round) {
    auto bytes = valid;
    int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      size_t at = random() % 44;  // mostly the header, where the sizes and counts are
      if (random() % 4 == 0) at = random() % bytes.size();
      switch (random() % 3) {
        case 0: bytes[at] = static_cast<uint8_t>(random()); break;
        case 1: bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8)); break;
        default: bytes.resize(at + 1); break;
      }
    }
    SCOPED_TRACE(round);
    ui_.messages.clear();
    PhoneSound reader;
    if (!Load(reader, bytes)) {
      EXPECT_EQ(ui_.messages.size(), 1u);
      continue;
    }
    EXPECT_LE(reader.data_size, bytes.size());
    // An odd number of data bytes still yields a sample for the last one: 799 bytes become 400
    // samples.
    EXPECT_EQ(reader.data.size(), (reader.data_size + 1) / 2);
    for (const char* name : {"out.mld", "out.mmf"}) {
      PhoneSound encoder;
      encoder.source = &reader;
      encoder.file_name = dir_.File(name);
      encoder.size_limit = MFI_SIZE_LIMIT;
      bool made = std::string(name) == "out.mld"
                      ? encoder.MakeMld(MFI_DEVICE_MODEL, 8000, 100, encoder.file_name)
                      : encoder.MakeMmf(8000, 0);
      // A writer may still refuse a sound that loaded, but its answer must agree with the disk:
      // true with a file, false with none.
      EXPECT_EQ(made, dir_.Has(name));
      // Removed so that a file from this round cannot pass for the output of a later one that
      // fails.
      if (made) std::filesystem::remove(dir_.File(name));
    }
  }
}

TEST_F(PhoneSoundTest, CompandedAndEightBitSamplesBecomeSixteenBit) {
  // Known points of the G.711 tables: the smallest and the largest steps of both signs.
  struct Case {
    uint16_t tag;
    std::vector<uint8_t> extra;  // fmt bytes after the first 16
    std::vector<uint8_t> bytes;
    std::vector<int16_t> samples;
  };
  // Eight-bit PCM is unsigned around 0x80, and each step becomes 256: 0xFF gives (255 - 128) * 256
  // = 32512, and 0x00 gives -32768. In mu-law both 0xFF and 0x7F stand for zero.
  const Case cases[] = {
      {WAVE_FORMAT_ALAW, {}, {0xD5, 0x55, 0xAA, 0x2A}, {8, -8, 32256, -32256}},
      {WAVE_FORMAT_MULAW, {}, {0xFF, 0x7F, 0x80, 0x00}, {0, 0, 32124, -32124}},
      {WAVE_FORMAT_EXTENSIBLE, ExtensibleExtra(WAVE_FORMAT_MULAW, 8), {0xFF, 0x7F, 0x80, 0x00}, {0, 0, 32124, -32124}},
      {WAVE_FORMAT_PCM, {}, {0x80, 0x00, 0xFF, 0x81}, {0, -32768, 32512, 256}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    ByteWriter chunks;
    Chunk(chunks, "fmt ", FmtBody(c.tag, 2, 8000, 8, c.extra));
    Chunk(chunks, "data", c.bytes);
    PhoneSound sound;
    ASSERT_TRUE(Load(sound, Riff(chunks.Take())));
    EXPECT_EQ(sound.format.format_tag, WAVE_FORMAT_PCM);
    EXPECT_EQ(sound.data, c.samples);
    // Four bytes in the file become four 16-bit samples. The size, block alignment and byte rate
    // must all describe the converted data, not the file: 8000 Hz * 2 channels * 2 bytes = 32000.
    EXPECT_EQ(sound.data_size, 8u);
    EXPECT_EQ(sound.format.bits_per_sample, 16);
    EXPECT_EQ(sound.format.block_align, 4);
    EXPECT_EQ(sound.format.byte_rate, 32000u);
  }
}

TEST_F(PhoneSoundTest, ChannelsAreMixedByTruncatedAverageOrDuplicated) {
  PhoneSound sound;
  FillReader(sound, {-3, 0, 32767, 32767, -32768, -32768, 5, -4}, 11025, 2);
  ASSERT_TRUE(sound.SetChannels(1));
  // (-3 + 0) / 2 is cut toward zero to -1, not rounded down to -2, and (5 - 4) / 2 gives 0. The
  // two full-scale pairs would overflow if they were added in 16 bits.
  EXPECT_EQ(sound.data, (std::vector<int16_t>{-1, 32767, -32768, 0}));
  EXPECT_EQ(sound.data_size, 8u);
  EXPECT_EQ(sound.format.channels, 1);
  EXPECT_EQ(sound.format.block_align, 2);
  EXPECT_EQ(sound.format.byte_rate, 22050u);

  // Goes on from the mono result above: each sample is written twice, and the original left and
  // right do not come back.
  ASSERT_TRUE(sound.SetChannels(2));
  EXPECT_EQ(sound.data, (std::vector<int16_t>{-1, -1, 32767, 32767, -32768, -32768, 0, 0}));
  EXPECT_EQ(sound.data_size, 16u);
  EXPECT_EQ(sound.format.block_align, 4);
  EXPECT_EQ(sound.format.byte_rate, 44100u);
}

TEST_F(PhoneSoundTest, OneSecondOfCdSoundBecomes7982PhoneSamples) {
  PhoneSound sound;
  std::vector<int16_t> stereo(2 * 44100);
  for (size_t i = 0; i < stereo.size(); ++i) stereo[i] = static_cast<int16_t>(i % 1000);
  FillReader(sound, stereo, 44100, 2);
  ASSERT_TRUE(sound.SetChannels(1));
  ASSERT_TRUE(sound.Resample(8000));
  // Not 8000: the count fits a rate ratio cut to thousandths, 8000 / 44100 = 0.181, and 44100 *
  // 0.181 = 7982.1. The size limits in the conversion and writer tests rest on this number.
  EXPECT_EQ(sound.data.size(), 7982u);
  EXPECT_EQ(sound.data_size, 15964u);
  EXPECT_EQ(sound.format.sample_rate, 8000u);
  EXPECT_EQ(sound.format.byte_rate, 16000u);
}

TEST_F(PhoneSoundTest, ResamplingInterpolatesInThousandthsAndHoldsTheLastSample) {
  struct Case {
    const char* name;
    uint32_t from, to;
    uint16_t channels;
    std::vector<int16_t> in, out;
  };
  // The step is the source rate times 1000 over the target rate, in thousandths of a frame.
  // Doubling {0, -3, 20} reads at 0, 500, 1000, 1500, 2000 and 2500: halfway from 0 to -3 is -1.5,
  // cut to -1, and halfway from -3 to 20 is 8.5, cut to 8. In stereo each channel is interpolated
  // with its own neighbour, never with the other channel.
  const Case cases[] = {
      // step 2000: every other sample
      {"halving", 16000, 8000, 1, {10, 11, 20, 21, 30, 31}, {10, 20, 30}},
      // step 500: midpoints truncated toward zero; past the end the last sample stands
      {"doubling", 4000, 8000, 1, {0, -3, 20}, {0, -1, -3, 8, 20, 20}},
      {"doubling stereo", 4000, 8000, 2, {0, 100, 10, 200}, {0, 100, 5, 150, 10, 200, 10, 200}},
      {"same rate", 8000, 8000, 1, {1, 2, 3}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhoneSound sound;
    FillReader(sound, c.in, c.from, c.channels);
    ASSERT_TRUE(sound.Resample(c.to));
    EXPECT_EQ(sound.data, c.out);
    EXPECT_EQ(sound.data_size, c.out.size() * 2);
  }
}

TEST_F(PhoneSoundTest, NormalizeRaisesThePeakTo32767AndLeavesSilenceAlone) {
  PhoneSound sound;
  FillReader(sound, {1000, -500, 0, 250}, 8000);
  sound.Normalize(100);
  // The peak of 1000 gives a factor of 32.767. Products are cut toward zero: -500 becomes -16383.5
  // and then -16383, 250 becomes 8191.75 and then 8191.
  EXPECT_EQ(sound.data, (std::vector<int16_t>{32767, -16383, 0, 8191}));

  // -32768 has no 16-bit negation and never counts as the peak; scaled, it is clamped.
  FillReader(sound, {-32768, 1000, -1000}, 8000);
  sound.Normalize(100);
  EXPECT_EQ(sound.data, (std::vector<int16_t>{-32768, 32767, -32767}));

  // Silence has a peak of 0, which cannot be divided by, so the samples must come through
  // unchanged.
  FillReader(sound, {0, 0, 0}, 8000);
  sound.Normalize(100);
  EXPECT_EQ(sound.data, (std::vector<int16_t>{0, 0, 0}));

  FillReader(sound, {100, -200}, 8000);
  // A larger argument makes the result quieter: the peak lands at 32767 * 100 / 200, cut to 16383.
  sound.Normalize(200);  // the peak becomes half of full scale
  EXPECT_EQ(sound.data, (std::vector<int16_t>{8191, -16383}));
}

TEST_F(PhoneSoundTest, AnOutputThatCannotBeWrittenIsReported) {
  PhoneSound sound;
  sound.image = {1, 2, 3};
  // The missing folder is not created for the caller. The image survives the failed attempt, so
  // the same object can write it to a good path next.
  EXPECT_FALSE(sound.WriteOutput(dir_.File("no folder/out.mld")));
  EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{"ファイルが書き込めませんでした。"});
  EXPECT_TRUE(sound.WriteOutput(dir_.File("out.mld")));
  EXPECT_EQ(dir_.Read("out.mld"), (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
