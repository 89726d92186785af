/*
 * Drives CWaveSound through WAV files built in memory: tests assemble RIFF bytes, write them to a
 * temporary folder, load them under one or both WaveProgram values and compare the messages,
 * format and samples that result. The fixture's Load keeps the outcome in loaded_ and returns the
 * messages of that one load, so a test reads loaded_ after the call and before the next one. The
 * order runs from chunk sequences that load, through broken files and sample encodings, to random
 * corruption. The last tests cover writing: the exact bytes of the header, what sox reads back,
 * and a path that cannot be opened.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "common/WaveSound.h"
#include "platform/ui/RecordingUi.h"
#include "tests/common/WaveFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::TempFolder;
using wave_fixtures::RiffBuilder;

// Eight bytes make whole frames at both 2 and 4 bytes a frame: four of 16-bit mono, two of 16-bit
// stereo. The values all differ, so a start that is off by one byte shows in a comparison.
const std::vector<uint8_t> SAMPLES = {1, 2, 3, 4, 5, 6, 7, 8};

// GoogleTest builds a new fixture object for each test, so the folder, the recorded messages and
// loaded_ start afresh there. Within one test they carry over from load to load.
class WaveSoundReadWriteTest : public ::testing::Test {
 protected:
  // Loads bytes with the sound's program; the messages it showed.
  std::vector<std::string> Load(const std::vector<uint8_t>& bytes, CWaveSound& sound) {
    dir_.Write("in.wav", bytes);
    // Cleared before the load, so the returned list holds this load's messages and none of an
    // earlier one.
    ui_.messages.clear();
    loaded_ = sound.Load(dir_.File("in.wav"));
    return ui_.MessageTexts();
  }

  platform::RecordingUi ui_;
  // Built from ui_, so ui_ has to stay declared above it: members are constructed in declaration
  // order and destroyed in reverse, which keeps the recorder alive for as long as the scope.
  platform::ScopedUi scope_{ui_};
  TempFolder dir_;
  bool loaded_ = false;
};

std::string Tag(WaveProgram program, const char* tag) { return WaveTagMessageText(program, tag); }

// What each program shows for a chunk sequence that loads.
struct WalkCase {
  const char* name;
  std::vector<const char*> before;  // chunks between "WAVE" and "fmt "
  std::vector<const char*> after;   // chunks between "fmt " and "data"
  // Tags expected in a message, in the order shown; an empty list means that the program loads the
  // file silently.
  std::vector<const char*> tonesmithTags;
  std::vector<const char*> frameweaverTags;
  size_t fmtExtra = 0;  // bytes of the fmt chunk beyond the 16 of PCM
};

TEST_F(WaveSoundReadWriteTest, ChunkWalksOfBothProgramsStepOverOrReportTheRightChunks) {
  // The two programs differ in how they treat chunks after "fmt ". Tonesmith passes its five
  // silently just once and in their order: with "vphd" then "bext", the second comes too late and
  // is reported. Frameweaver takes its eleven in any order. In both, an unknown chunk ends the
  // silence, so after "LIST" even "PAD " is reported. Reported or not, these chunks do not stop
  // the load.
  const WalkCase cases[] = {
      {"plain", {}, {}, {}, {}},
      {"PAD first", {"PAD "}, {}, {}, {}},
      {"PAD bext minf elm1 before fmt", {"PAD ", "bext", "minf", "elm1"}, {}, {}, {}},
      {"LIST twice", {}, {"LIST", "LIST"}, {"LIST", "LIST"}, {"LIST", "LIST"}},
      {"sav1", {}, {"sav1"}, {"sav1"}, {}},
      {"vphd then bext", {}, {"vphd", "bext"}, {"bext"}, {}},
      {"Tonesmith's five in order", {}, {"PAD ", "bext", "minf", "elm1", "vphd"}, {}, {}},
      {"Frameweaver's eleven in any order",
       {},
       {"umid", "ovwf", "regn", "elmo", "pad ", "sav1", "vphd", "elm1", "minf", "bext", "PAD "},
       {"umid", "ovwf", "regn", "elmo", "pad ", "sav1", "vphd", "elm1", "minf", "bext", "PAD "},
       {}},
      {"known chunks after an unknown one are reported", {}, {"LIST", "PAD "}, {"LIST", "PAD "},
       {"LIST", "PAD "}},
      {"a chunk twice in Tonesmith", {}, {"bext", "bext"}, {"bext"}, {}},
      {"fmt of 18 bytes and fact of 4", {}, {"fact"}, {}, {}, 2},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    RiffBuilder riff;
    for (const char* id : c.before) riff.Chunk(id, {9, 9, 9});  // odd: a pad byte follows
    riff.Fmt(1, 8000, 16, c.fmtExtra);
    // A fact chunk gets exactly 4 bytes, because one of 8 makes the load fail (see the broken
    // files below). The other chunks get 5, again an odd length, so the walk has to step over the
    // pad byte to find the next header.
    for (const char* id : c.after) riff.Chunk(id, std::string(id) == "fact" ? std::vector<uint8_t>{7, 7, 7, 7} : std::vector<uint8_t>{7, 7, 7, 7, 7});
    riff.Chunk("data", SAMPLES);
    for (WaveProgram program : {WaveProgram::Tonesmith, WaveProgram::Frameweaver}) {
      CWaveSound sound(program);
      auto shown = Load(riff.Bytes(), sound);
      EXPECT_TRUE(loaded_);
      std::vector<std::string> expected;
      for (const char* tag :
           program == WaveProgram::Tonesmith ? c.tonesmithTags : c.frameweaverTags) {
        expected.push_back(Tag(program, tag));
      }
      // Compares whole lists, so a missing message, an extra one or a different order fails.
      EXPECT_EQ(shown, expected);
      EXPECT_EQ(std::vector<uint8_t>(sound.Samples().begin(), sound.Samples().end()), SAMPLES);
      EXPECT_EQ(sound.Format().channels, 1);
      EXPECT_EQ(sound.Format().sample_rate, 8000u);
      EXPECT_EQ(sound.Format().bits_per_sample, 16);
    }
  }
}

TEST_F(WaveSoundReadWriteTest, TheTagMessageHasEachProgramsWording) {
  EXPECT_EQ(Tag(WaveProgram::Tonesmith, "LIST"), "不明なタグが検出されました。 [LIST]");
  EXPECT_EQ(Tag(WaveProgram::Frameweaver, "LIST"),
            "不明なタグが検出されました。処理は継続可能です。 [LIST]");
  // The control byte 0x01 and the non-ASCII byte 0xFF each show as '?', so a tag read from a
  // damaged file still gives four printable characters. Z is not a hex digit and therefore ends
  // the \xff escape.
  EXPECT_EQ(Tag(WaveProgram::Tonesmith, "a\x01\xffZ"), "不明なタグが検出されました。 [a??Z]");
}

// Files that must not load; the message each shows, in each program's wording.
struct BrokenCase {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* tag;    // the tag message's word, or
  const char* damaged;  // the damaged-file message's word
};

// Takes its bytes by value, so the caller's file stays whole and can be cut again. Callers pass a
// size no larger than the file; a larger one would append zeros.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

TEST_F(WaveSoundReadWriteTest, BrokenAndHostileFilesFailCleanlyWithAMessage) {
  // The layout behind the cuts below, 52 bytes in all: the RIFF header at 0 to 11, the fmt header
  // at 12, its body at 20 to 35, the data header at 36 and the samples at 44 to 51. A cut at 17
  // thus leaves 5 bytes of the fmt header, one at 30 leaves 10 of the 16 body bytes, and one at 40
  // leaves "data" without its size.
  const auto good = RiffBuilder().Fmt(1, 8000, 16).Chunk("data", SAMPLES).Bytes();
  auto riffx = good;
  riffx[3] = 'X';
  auto wavx = good;
  wavx[11] = 'X';
  // Two kinds of failure are told apart. A word or chunk that is not what the position calls for
  // gives the tag message, and so do a fmt chunk under 16 bytes and a fact chunk of 8. A chunk
  // that runs past the end, or a missing data chunk, gives the damaged-file message. The two huge
  // sizes guard against 32-bit wraparound: 0xFFFFFFFF rounded up to even would become 0, and
  // 0xFFFFFFF0 added to the body offset 20 would become 4.
  const BrokenCase cases[] = {
      {"empty file", {}, "RIFF", nullptr},
      {"not RIFF", riffx, "RIFF", nullptr},
      {"RIFF cut before WAVE", Cut(good, 10), "WAVE", nullptr},
      {"not WAVE", wavx, "WAVE", nullptr},
      {"nothing after WAVE", Cut(good, 12), "fmt ", nullptr},
      {"chunk header cut before fmt", Cut(good, 17), "fmt ", nullptr},
      {"PAD between bext and fmt",
       RiffBuilder().Chunk("bext", {1, 2}).Chunk("PAD ", {}).Fmt(1, 8000, 16).Chunk("data", SAMPLES).Bytes(),
       "fmt ", nullptr},
      {"data before fmt", RiffBuilder().Chunk("data", SAMPLES).Fmt(1, 8000, 16).Bytes(), "fmt ",
       nullptr},
      {"fmt shorter than 16", RiffBuilder().Chunk("fmt ", {1, 0, 1, 0}).Chunk("data", SAMPLES).Bytes(),
       "fmt ", nullptr},
      {"fact of size 8",
       RiffBuilder().Fmt(1, 8000, 16).Chunk("fact", {0, 0, 0, 0, 0, 0, 0, 0}).Chunk("data", SAMPLES).Bytes(),
       "fact", nullptr},
      {"no data chunk", RiffBuilder().Fmt(1, 8000, 16).Bytes(), nullptr, "data"},
      {"fmt runs past the end", Cut(good, 30), nullptr, "fmt "},
      {"data header cut", Cut(good, 40), nullptr, "data"},
      {"chunk size 0xFFFFFFFF",
       RiffBuilder().Fmt(1, 8000, 16).ChunkWithSize("LIST", 0xFFFFFFFF, {1, 2}).Chunk("data", SAMPLES).Bytes(),
       nullptr, "LIST"},
      {"fmt size past 4 GB from its offset",
       RiffBuilder().ChunkWithSize("fmt ", 0xFFFFFFF0, std::vector<uint8_t>(16, 1)).Bytes(), nullptr, "fmt "},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (WaveProgram program : {WaveProgram::Tonesmith, WaveProgram::Frameweaver}) {
      CWaveSound sound(program);
      auto shown = Load(c.bytes, sound);
      EXPECT_FALSE(loaded_);
      EXPECT_FALSE(sound.HasSamples());
      EXPECT_EQ(sound.SampleLength(), 0u);
      // An ASSERT, because the next line indexes shown[0], which must exist.
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0], c.tag ? Tag(program, c.tag) : WaveDamagedMessageText(c.damaged));
    }
  }
}

// A data size that its writer could not know (a WAV written to a pipe, a cut file) runs to
// the end of the file, in whole frames; a size the file holds is taken as it stands. These
// files were refused as damaged before.
TEST_F(WaveSoundReadWriteTest, DataOfUnknownSizeRunsToTheEndOfTheFile) {
  for (const auto& c : wave_fixtures::StreamedDataCases()) {
    SCOPED_TRACE(c.name);
    for (WaveProgram program : {WaveProgram::Tonesmith, WaveProgram::Frameweaver}) {
      CWaveSound sound(program);
      // Load has to run before loaded_ and the samples are looked at; the empty list says that the
      // odd size is accepted without a message.
      EXPECT_EQ(Load(c.bytes, sound), std::vector<std::string>{});
      EXPECT_TRUE(loaded_);
      EXPECT_EQ(std::vector<uint8_t>(sound.Samples().begin(), sound.Samples().end()), c.samples);
    }
  }
}

// What the data is decides the format tag: PCM, also inside WAVE_FORMAT_EXTENSIBLE, is PCM;
// A-law and mu-law become 16-bit PCM; anything else keeps its tag and bytes, for the caller
// to refuse. A written file says the same.
TEST_F(WaveSoundReadWriteTest, SamplesAreReadAsWhatTheyAreAndWrittenUnderTheirOwnTag) {
  using wave_fixtures::ExtensibleExtra;
  using wave_fixtures::Le16Bytes;
  // Known points of the G.711 tables: the smallest and the largest steps of both signs.
  const std::vector<uint8_t> aLaw = {0xD5, 0x55, 0xAA, 0x2A};
  // In A-law a set top bit means a positive value: 0xD5 gives 8 and 0x55 gives -8, while 0xAA and
  // 0x2A give the extremes. Each input byte becomes two output bytes, so 4 bytes expand to 8.
  const std::vector<uint8_t> aLawExpanded = Le16Bytes({8, -8, 32256, -32256});
  const std::vector<uint8_t> muLaw = {0xFF, 0x7F, 0x80, 0x00};
  // Mu-law has two codes for zero, 0xFF and 0x7F, and both must come out as 0. Its largest step is
  // 32124, not the 32256 of A-law.
  const std::vector<uint8_t> muLawExpanded = Le16Bytes({0, 0, 32124, -32124});
  auto otherGuid = ExtensibleExtra(1, 16);
  // Flips one bit in the last byte of the GUID. Its leading bytes, which carry the format tag,
  // still say PCM, so only a comparison of the whole GUID can tell it apart.
  otherGuid.back() ^= 1;
  struct Case {
    const char* name;
    // Everything that precedes the data chunk; the loop appends the data itself.
    RiffBuilder fmt;
    std::vector<uint8_t> data;
    // The values expected after loading, not those in the file: A-law of 8 bits is listed as tag 1
    // with 16 bits.
    uint16_t tag, channels, bits;
    std::vector<uint8_t> samples;
  };
  const Case cases[] = {
      {"A-law", RiffBuilder().FmtOf(6, 2, 8000, 8, {0, 0}).Chunk("fact", {2, 0, 0, 0}), aLaw, 1, 2, 16, aLawExpanded},
      {"mu-law", RiffBuilder().FmtOf(7, 1, 8000, 8), muLaw, 1, 1, 16, muLawExpanded},
      {"extensible PCM", RiffBuilder().FmtOf(0xFFFE, 2, 8000, 16, ExtensibleExtra(1, 16)), SAMPLES, 1, 2, 16, SAMPLES},
      {"extensible mu-law", RiffBuilder().FmtOf(0xFFFE, 1, 8000, 8, ExtensibleExtra(7, 8)), muLaw, 1, 1, 16, muLawExpanded},
      {"extensible float", RiffBuilder().FmtOf(0xFFFE, 1, 8000, 32, ExtensibleExtra(3, 32)), SAMPLES, 3, 1, 32, SAMPLES},
      {"extensible without its GUID", RiffBuilder().FmtOf(0xFFFE, 1, 8000, 16), SAMPLES, 0xFFFE, 1, 16, SAMPLES},
      {"extensible of an unknown GUID", RiffBuilder().FmtOf(0xFFFE, 1, 8000, 16, otherGuid), SAMPLES, 0xFFFE, 1, 16, SAMPLES},
      {"MS ADPCM", RiffBuilder().FmtOf(2, 1, 8000, 4, {0, 0}), SAMPLES, 2, 1, 4, SAMPLES},
      {"A-law that claims 16 bits", RiffBuilder().FmtOf(6, 1, 8000, 16), SAMPLES, 6, 1, 16, SAMPLES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CWaveSound sound(WaveProgram::Tonesmith);
    // A copy, because Chunk appends to the builder it is called on and the cases are const.
    RiffBuilder riff = c.fmt;
    EXPECT_EQ(Load(riff.Chunk("data", c.data).Bytes(), sound), std::vector<std::string>{});
    ASSERT_TRUE(loaded_);
    EXPECT_EQ(sound.Format().format_tag, c.tag);
    EXPECT_EQ(sound.Format().channels, c.channels);
    EXPECT_EQ(sound.Format().bits_per_sample, c.bits);
    // Follows the expanded format: stereo A-law ends at 2 * 16 / 8 = 4 bytes a frame. The division
    // is integral, so the 4-bit mono case expects 0.
    EXPECT_EQ(sound.Format().block_align, c.channels * c.bits / 8);
    EXPECT_EQ(std::vector<uint8_t>(sound.Samples().begin(), sound.Samples().end()), c.samples);
    EXPECT_EQ(sound.IsWellFormedPcm(), c.tag == 1);
    // In the written header the fmt body starts at byte 20 with the tag, and the bits per sample
    // follow 14 bytes later at 34, both little-endian. An expanded A-law sound must say 1 and 16
    // here, or a reader would decode its samples a second time.
    auto image = sound.WavImage();
    EXPECT_EQ(image[20] | (image[21] << 8), c.tag);  // wFormatTag
    EXPECT_EQ(image[34] | (image[35] << 8), c.bits);  // wBitsPerSample
  }
}

TEST_F(WaveSoundReadWriteTest, AMissingFileShowsFileNotFoundAndAFailedLoadForgetsTheOldSound) {
  CWaveSound sound(WaveProgram::Tonesmith);
  Load(RiffBuilder().Fmt(2, 22050, 8).Chunk("data", SAMPLES).Bytes(), sound);
  ASSERT_TRUE(loaded_);
  ui_.messages.clear();
  // Calls the sound directly, since the fixture's Load would first create the file. The messages
  // are therefore cleared by hand above.
  EXPECT_FALSE(sound.Load(dir_.File("missing.wav")));
  EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{"ファイルが見つかりませんでした。"});
  EXPECT_FALSE(sound.HasSamples());
  EXPECT_EQ(sound.Format().channels, 0);
  EXPECT_EQ(sound.Format().sample_rate, 0u);
}

// Every prefix of a file with several chunks, and many corrupted copies of it, must load or
// fail without reading outside the file (the sanitizers watch), and a load that succeeds
// holds no more samples than the file had bytes.
TEST_F(WaveSoundReadWriteTest, CutAndCorruptedFilesNeverReadOutsideTheFile) {
  const auto good = RiffBuilder()
                        .Chunk("PAD ", {0, 0, 0})
                        .Fmt(2, 44100, 16, 2)
                        .Chunk("fact", {4, 0, 0, 0})
                        .Chunk("LIST", {1, 2, 3, 4, 5})
                        .Chunk("vphd", {})
                        .Chunk("data", testing_support::PatternBytes(64, 3))
                        .Bytes();
  // The fixed seed gives the same files on each run and platform: the output of mt19937 is set by
  // the C++ standard, and plain % is used instead of the distributions, whose results may vary
  // between libraries.
  std::mt19937 random(12345);
  std::vector<std::vector<uint8_t>> files;
  // Starts at the empty file and includes the whole one, so at least one entry is undamaged.
  for (size_t size = 0; size <= good.size(); ++size) files.push_back(Cut(good, size));
  for (int i = 0; i < 600; ++i) {
    auto bytes = good;
    int changes = 1 + static_cast<int>(random() % 4);
    for (int k = 0; k < changes; ++k) {
      size_t at = random() % bytes.size();
      // One change in three writes 0xFF, which turns a size field into a huge number far more
      // often than random bytes would.
      bytes[at] = (random() % 3 == 0) ? 0xFF : static_cast<uint8_t>(random());
    }
    // About one corrupted file in four is also cut, to between 0 and size - 1 bytes, so damage and
    // a short file occur together.
    if (random() % 4 == 0) bytes.resize(random() % bytes.size());
    files.push_back(std::move(bytes));
  }
  int loaded = 0;
  for (const auto& bytes : files) {
    for (WaveProgram program : {WaveProgram::Tonesmith, WaveProgram::Frameweaver}) {
      CWaveSound sound(program);
      Load(bytes, sound);
      if (loaded_) {
        ++loaded;
        EXPECT_LE(sound.SampleLength(), bytes.size());
      } else {
        // A failure must leave no samples and must not be silent. Load cleared the list, so a
        // message found here belongs to this file.
        EXPECT_FALSE(sound.HasSamples());
        EXPECT_FALSE(ui_.messages.empty());
      }
    }
  }
  EXPECT_GT(loaded, 0);  // the corruption leaves some files loadable, so both paths ran
}

TEST_F(WaveSoundReadWriteTest, WritingGivesTheCanonicalHeaderWhateverTheSourceHad) {
  // fmt of 18 bytes, a fact chunk, a LIST chunk and an odd sample length.
  const std::vector<uint8_t> odd = {10, 20, 30, 40, 50, 60, 70};
  CWaveSound sound(WaveProgram::Frameweaver);
  Load(RiffBuilder().Chunk("bext", {1}).Fmt(1, 11025, 8, 2).Chunk("fact", {7, 0, 0, 0}).Chunk("LIST", {1, 2, 3, 4}).Chunk("data", odd).Bytes(),
       sound);
  ASSERT_TRUE(loaded_);
  EXPECT_EQ(sound.WrittenSize(), 44u + 7u);
  // Frameweaver reports the LIST chunk while loading, so the list is not empty at this point;
  // without the clear, the last check of this test would fail.
  ui_.messages.clear();
  ASSERT_TRUE(sound.Write(dir_.File("out.wav")));
  // The RIFF size is the file size less the first 8 bytes: 44 + 7 - 8 = 43. The rate 11025 is
  // 0x2B11, stored low byte first, and equals the bytes per second because a mono 8-bit frame is
  // one byte.
  const std::vector<uint8_t> expected = {
      'R', 'I', 'F', 'F', 43, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
      1, 0,             // PCM
      1, 0,             // mono
      0x11, 0x2B, 0, 0,  // 11025
      0x11, 0x2B, 0, 0,  // bytes per second
      1, 0, 8, 0,       // block align, bits
      'd', 'a', 't', 'a', 7, 0, 0, 0, 10, 20, 30, 40, 50, 60, 70};  // no pad byte
  EXPECT_EQ(dir_.Read("out.wav"), expected);
  EXPECT_EQ(sound.WavImage(), expected);
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(WaveSoundReadWriteTest, SoxReadsAWrittenFileWithItsFormat) {
  CWaveSound sound(WaveProgram::Frameweaver);
  // 250 ms at 22050 Hz is 5512.5 frames; the half is dropped, which gives the 5512 samples that
  // sox is expected to report below.
  ASSERT_TRUE(sound.CreateSilence(250, 2, 22050, 16));
  ASSERT_TRUE(sound.Write(dir_.File("silence.wav")));
  std::string command = "sox --i \"" + dir_.File("silence.wav") + "\" > \"" + dir_.File("info.txt") + "\" 2>&1";
  // Needs sox on the path; without it the command returns non-zero and the test stops here. Error
  // output also goes to info.txt.
  ASSERT_EQ(std::system(command.c_str()), 0);
  auto bytes = dir_.Read("info.txt");
  std::string info(bytes.begin(), bytes.end());
  EXPECT_NE(info.find("Channels       : 2"), std::string::npos) << info;
  EXPECT_NE(info.find("Sample Rate    : 22050"), std::string::npos) << info;
  EXPECT_NE(info.find("Precision      : 16-bit"), std::string::npos) << info;
  EXPECT_NE(info.find("5512 samples"), std::string::npos) << info;
}

TEST_F(WaveSoundReadWriteTest, AFailedWriteShowsCannotOpenAndLeavesNothing) {
  CWaveSound sound(WaveProgram::Tonesmith);
  ASSERT_TRUE(sound.CreateSilence(10, 1, 8000, 16));
  EXPECT_FALSE(sound.Write(dir_.File("no/such/folder.wav")));
  EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{"ファイルが開けませんでした。"});
  EXPECT_TRUE(dir_.AllFiles().empty());
  // 10 ms at 8000 Hz is 80 frames of 2 bytes. A failed write keeps the sound in memory, whereas a
  // failed load drops it.
  EXPECT_EQ(sound.SampleLength(), 160u);
}

}  // namespace
