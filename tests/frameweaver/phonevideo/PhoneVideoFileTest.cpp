/*
 * Builds 3GP and 3G2 files from made-up samples and walks their box tree to check sizes, order and
 * fields. Find and Children descend through the boxes with BoxesIn, and BE32 and BE16 read fields
 * at offsets from a box's payload. The fixture fills one track, which Build turns into bytes in
 * memory with a fixed creation time; tests that change a vector assign it to the track again where
 * they need to. The last test goes through the function that writes to disk and uses the real
 * clock.
 */
#include "frameweaver/phonevideo/PhoneVideoFile.h"

#include <gtest/gtest.h>

#include <ctime>
#include <numeric>
#include <string>
#include <vector>

#include "frameweaver/phonevideo/ConverterOptions.h"
#include "platform/ui/RecordingUi.h"
#include "tests/support/TempFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Uses at(), so an offset past the end throws and fails the test instead of reading stray memory.
uint32_t BE32(const Bytes& bytes, size_t at) {
  return uint32_t{bytes.at(at)} << 24 | uint32_t{bytes.at(at + 1)} << 16 | uint32_t{bytes.at(at + 2)} << 8 |
         bytes.at(at + 3);
}
uint16_t BE16(const Bytes& bytes, size_t at) { return static_cast<uint16_t>(bytes.at(at) << 8 | bytes.at(at + 1)); }

struct Box {
  std::string type;
  size_t at = 0;    // first byte of the size field
  size_t size = 0;
  size_t Payload() const { return at + 8; }
};

// The boxes laid one after another in [begin, end).
std::vector<Box> BoxesIn(const Bytes& bytes, size_t begin, size_t end) {
  std::vector<Box> boxes;
  // At least 8 bytes, a size and a type, are needed for another box; a shorter rest ends the loop
  // without a failure.
  for (size_t at = begin; at + 8 <= end;) {
    Box box{std::string(bytes.begin() + static_cast<long>(at) + 4, bytes.begin() + static_cast<long>(at) + 8), at,
            BE32(bytes, at)};
    // A size below 8 would not even cover the header, and 0 would keep the loop in place forever.
    // The boxes found so far are still returned.
    if (box.size < 8 || at + box.size > end) {
      ADD_FAILURE() << "box " << box.type << " at " << at << " does not fit";
      break;
    }
    boxes.push_back(box);
    at += box.size;
  }
  return boxes;
}

// skip steps over plain fields that stand in the payload before the first child box.
std::vector<Box> Children(const Bytes& bytes, const Box& parent, size_t skip = 0) {
  return BoxesIn(bytes, parent.Payload() + skip, parent.at + parent.size);
}

std::vector<std::string> Types(const std::vector<Box>& boxes) {
  std::vector<std::string> types;
  for (const Box& box : boxes) types.push_back(box.type);
  return types;
}

// The box at the end of a path of types, from the top level.
Box Find(const Bytes& bytes, std::initializer_list<std::string> path) {
  std::vector<Box> level = BoxesIn(bytes, 0, bytes.size());
  Box found;
  for (const std::string& type : path) {
    // found is empty on the first step, which therefore searches the top level. The children of
    // stsd start after 8 bytes: version and flags, then the entry count.
    if (!found.type.empty()) level = Children(bytes, found, found.type == "stsd" ? 8 : 0);
    // Takes the first match, so of two boxes with the same type on one level only the first can be
    // reached.
    auto it = std::find_if(level.begin(), level.end(), [&](const Box& box) { return box.type == type; });
    if (it == level.end()) {
      ADD_FAILURE() << "no " << type;
      // Failure is recorded but does not stop the caller, which goes on with an empty box at
      // offset 0.
      return {};
    }
    found = *it;
  }
  return found;
}

const std::vector<std::string> STBL = {"stsd", "stts", "stss", "stsc", "stsz", "stco"};

// 30 samples of 100 ... 129 bytes, key frames 1, 13 and 25, 20 bytes of decoder info.
class MuxerTest : public ::testing::Test {
 protected:
  // The sizes add up to 30 * 100 + 435 = 3435 bytes of data. At 15 frames per second and 90000
  // ticks per second one frame lasts 6000 ticks.
  MuxerTest() {
    for (uint32_t i = 0; i < 30; ++i) sizes_.push_back(100 + i);
    data_ = testing_support::PatternBytes(std::accumulate(sizes_.begin(), sizes_.end(), size_t{0}), 5);
    info_ = testing_support::PatternBytes(20, 9);
    track_.sampleSizes = sizes_;
    track_.syncSamples = sync_;
    track_.data = data_;
    track_.frameRate = 15;
    track_.width = 176;
    track_.height = 144;
    track_.bitRate = 200000;
    track_.codecName = "mpeg4";
    track_.decoderInfo = info_;
  }

  Bytes Build(int container, const std::string& title = "Frameweaver") {
    return BuildPhoneVideoFile(track_, container, title, CREATION);
  }

  // A fixed time keeps the output the same on each run. Its four bytes all differ, so a wrong byte
  // order would show, and its top bit is set, so it needs the full unsigned range.
  static constexpr uint32_t CREATION = 0xC0FFEE01;
  std::vector<uint32_t> sizes_;
  // Sample numbers count from 1, not 0.
  std::vector<uint32_t> sync_ = {1, 13, 25};
  Bytes data_;
  Bytes info_;
  PhoneVideoTrack track_;
};

TEST_F(MuxerTest, A3gpOfThirtyFramesAtFifteenPerSecond) {
  Bytes file = Build(CONTAINER_3GP);
  std::vector<Box> top = BoxesIn(file, 0, file.size());
  ASSERT_EQ(Types(top), (std::vector<std::string>{"ftyp", "moov", "free", "free", "mdat"}));
  EXPECT_EQ(top[0].size, 28u);
  // The length is given because the text has zero bytes inside, where a plain literal would end.
  EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 28), std::string("mmp4\0\0\0\1mmp43gp53gp4", 20));
  EXPECT_EQ(top[2].size, 8u);
  EXPECT_EQ(top[3].size, 8u);
  // The 24 bytes are the box's own header, an 8-byte wide box and a second mdat header.
  EXPECT_EQ(top[4].size, 24 + data_.size());

  Box moov = top[1];
  EXPECT_EQ(Types(Children(file, moov)), (std::vector<std::string>{"mvhd", "drm ", "trak", "udta"}));
  Box trak = Find(file, {"moov", "trak"});
  EXPECT_EQ(Types(Children(file, trak)), (std::vector<std::string>{"tkhd", "edts", "mdia"}));
  EXPECT_EQ(Types(Children(file, Find(file, {"moov", "trak", "mdia"}))), (std::vector<std::string>{"mdhd", "hdlr", "minf"}));
  EXPECT_EQ(Types(Children(file, Find(file, {"moov", "trak", "mdia", "minf"}))),
            (std::vector<std::string>{"vmhd", "dinf", "stbl"}));
  EXPECT_EQ(Types(Children(file, Find(file, {"moov", "trak", "mdia", "minf", "stbl"}))), STBL);

  // T = 30 x 6000 in each box that carries the duration.
  Box mvhd = Find(file, {"moov", "mvhd"});
  Box tkhd = Find(file, {"moov", "trak", "tkhd"});
  Box mdhd = Find(file, {"moov", "trak", "mdia", "mdhd"});
  Box elst = Find(file, {"moov", "trak", "edts", "elst"});
  EXPECT_EQ(mvhd.size, 108u);
  EXPECT_EQ(tkhd.size, 92u);
  EXPECT_EQ(mdhd.size, 32u);
  // The payload opens with version and flags, creation time and modification time, 4 bytes each,
  // so the time scale is at 12 and the duration at 16.
  EXPECT_EQ(BE32(file, mvhd.Payload() + 12), 90000u);
  EXPECT_EQ(BE32(file, mvhd.Payload() + 16), 180000u);
  EXPECT_EQ(BE32(file, tkhd.Payload() + 20), 180000u);
  EXPECT_EQ(BE32(file, mdhd.Payload() + 16), 180000u);
  EXPECT_EQ(BE32(file, elst.Payload() + 8), 180000u);
  EXPECT_EQ(BE32(file, mvhd.Payload() + 96), 2u);                    // next track ID
  EXPECT_EQ(BE32(file, tkhd.Payload()), 0x0000000Fu);
  // Width and height are 16.16 fixed-point numbers, so the whole pixels sit in the upper half.
  EXPECT_EQ(BE32(file, tkhd.Payload() + 76), 176u << 16);
  EXPECT_EQ(BE32(file, tkhd.Payload() + 80), 144u << 16);
  EXPECT_EQ(BE16(file, mdhd.Payload() + 20), 0x15C7);
  for (const Box& box : {mvhd, tkhd, mdhd}) {
    EXPECT_EQ(BE32(file, box.Payload() + 4), CREATION) << box.type;
    EXPECT_EQ(BE32(file, box.Payload() + 8), CREATION) << box.type;
  }

  Box stts = Find(file, {"moov", "trak", "mdia", "minf", "stbl", "stts"});
  // All frames last equally long, so one entry of count and duration covers them; the number of
  // entries is at offset 4.
  EXPECT_EQ(BE32(file, stts.Payload() + 8), 30u);
  EXPECT_EQ(BE32(file, stts.Payload() + 12), 6000u);

  // Each chunk offset points at its sample's bytes; the first at 28 + moov + 16 + 24.
  Box stco = Find(file, {"moov", "trak", "mdia", "minf", "stbl", "stco"});
  Box stsz = Find(file, {"moov", "trak", "mdia", "minf", "stbl", "stsz"});
  // 30 offsets for 30 samples: each sample is a chunk of its own, which lets the loop below pair
  // entry i of both tables.
  ASSERT_EQ(BE32(file, stco.Payload() + 4), 30u);
  ASSERT_EQ(BE32(file, stsz.Payload() + 8), 30u);
  // In front of the first sample lie ftyp (28), moov, two empty free boxes (16) and the mdat
  // headers (24). The offsets thus depend on the final size of moov.
  EXPECT_EQ(BE32(file, stco.Payload() + 8), 28 + moov.size + 16 + 24);
  size_t inData = 0;
  for (size_t i = 0; i < 30; ++i) {
    uint32_t offset = BE32(file, stco.Payload() + 8 + 4 * i);
    EXPECT_EQ(BE32(file, stsz.Payload() + 12 + 4 * i), sizes_[i]);
    // Compares the bytes found through the offset with the input, where inData is the sum of the
    // sizes before this sample.
    ASSERT_EQ(Bytes(file.begin() + offset, file.begin() + offset + sizes_[i]),
              Bytes(data_.begin() + static_cast<long>(inData), data_.begin() + static_cast<long>(inData + sizes_[i])))
        << "sample " << i + 1;
    inData += sizes_[i];
  }
}

TEST_F(MuxerTest, TheSampleDescriptionCarriesTheDecoderInfo) {
  Bytes file = Build(CONTAINER_3GP);
  Box mp4v = Find(file, {"moov", "trak", "mdia", "minf", "stbl", "stsd", "mp4v"});
  // 86 is the 8-byte header plus 78 bytes of fixed fields; 37 + 20 is the esds box with the
  // decoder info.
  ASSERT_EQ(mp4v.size, 86u + 37 + 20);
  EXPECT_EQ(BE16(file, mp4v.Payload() + 24), 176);
  EXPECT_EQ(BE16(file, mp4v.Payload() + 26), 144);
  // The codec name fills 32 bytes: one for its length, then 31 for the text, padded with zeros.
  EXPECT_EQ(file[mp4v.Payload() + 42], 5);
  EXPECT_EQ(std::string(file.begin() + static_cast<long>(mp4v.Payload()) + 43,
                        file.begin() + static_cast<long>(mp4v.Payload()) + 74),
            std::string("mpeg4") + std::string(26, '\0'));
  // The fixed fields come before the esds box, so the search starts 78 bytes into the payload.
  Box esds = BoxesIn(file, mp4v.Payload() + 78, mp4v.at + mp4v.size).at(0);
  ASSERT_EQ(esds.type, "esds");
  ASSERT_EQ(esds.size, 37u + 20);
  size_t d = esds.Payload() + 4;
  EXPECT_EQ(Bytes(file.begin() + static_cast<long>(d), file.begin() + static_cast<long>(d) + 5),
            (Bytes{0x03, 23 + 20, 0, 0, 0}));
  EXPECT_EQ(Bytes(file.begin() + static_cast<long>(d) + 5, file.begin() + static_cast<long>(d) + 12),
            (Bytes{0x04, 15 + 20, 0x20, 0x11, 0x00, 0x18, 0x00}));
  EXPECT_EQ(BE32(file, d + 12), 200000u);
  EXPECT_EQ(BE32(file, d + 16), 200000u);
  EXPECT_EQ(Bytes(file.begin() + static_cast<long>(d) + 20, file.begin() + static_cast<long>(d) + 22), (Bytes{0x05, 20}));
  EXPECT_EQ(Bytes(file.begin() + static_cast<long>(d) + 22, file.begin() + static_cast<long>(d) + 42), info_);
  EXPECT_EQ(Bytes(file.begin() + static_cast<long>(d) + 42, file.begin() + static_cast<long>(d) + 45), (Bytes{0x06, 1, 2}));
}

TEST_F(MuxerTest, A3g2HasItsMovieBoxLastAndNoPhoneExtras) {
  Bytes file = Build(CONTAINER_3G2);
  std::vector<Box> top = BoxesIn(file, 0, file.size());
  ASSERT_EQ(Types(top), (std::vector<std::string>{"ftyp", "mdat", "moov"}));
  EXPECT_EQ(top[0].size, 20u);
  // The literal is split before "3g2a" because \0 followed by the digit 3 would be read as the
  // single octal escape \03.
  EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 20), std::string("3g2a\0\0\x02\0" "3g2a", 12));
  EXPECT_EQ(Types(Children(file, top[2])), (std::vector<std::string>{"mvhd", "trak"}));
  EXPECT_EQ(Types(Children(file, Find(file, {"moov", "trak"}))), (std::vector<std::string>{"tkhd", "mdia"}));
  Box stco = Find(file, {"moov", "trak", "mdia", "minf", "stbl", "stco"});
  // 20 bytes of ftyp and 24 of mdat headers. With moov at the end, its size has no part in the
  // offsets.
  EXPECT_EQ(BE32(file, stco.Payload() + 8), 44u);
  EXPECT_EQ(BE32(file, stco.Payload() + 12), 44u + 100);
  // The media data header: one mdat of 24 + D bytes over a wide box and a second header.
  ASSERT_EQ(data_.size(), 3435u);
  // The outer size is 3435 + 24 = 3459 = 0x0D83.
  EXPECT_EQ(Bytes(file.begin() + 20, file.begin() + 44),
            (Bytes{0, 0, 0x0D, 0x83, 'm', 'd', 'a', 't', 0, 0, 0, 8, 'w', 'i', 'd', 'e', 0, 0, 0, 0, 'm', 'd', 'a', 't'}));
}

// dcmd marks the parity of the whole file's length.
TEST_F(MuxerTest, FilesOfOddAndEvenLengthCarryTheTwoDcmdValues) {
  std::vector<uint16_t> marks;
  std::vector<size_t> lengths;
  // The first round leaves the last sample at 129 bytes; the second makes it one byte longer,
  // which turns the parity of the file's length.
  for (uint32_t extra : {0u, 1u}) {
    sizes_.back() = 129 + extra;
    data_.resize(std::accumulate(sizes_.begin(), sizes_.end(), size_t{0}));
    track_.data = data_;
    Bytes file = Build(CONTAINER_3GP);
    Box dcmd = Find(file, {"moov", "drm ", "dcmd"});
    EXPECT_EQ(Find(file, {"moov", "drm "}).size, 18u);
    EXPECT_EQ(dcmd.size, 10u);
    marks.push_back(BE16(file, dcmd.Payload()));
    lengths.push_back(file.size());
  }
  ASSERT_EQ(lengths[1], lengths[0] + 1);
  // Picks the even file without knowing which round made it: if lengths[0] is even, the index is
  // 0; if it is odd, the index is 1, and that file is one byte longer and so even.
  EXPECT_EQ(marks[lengths[0] % 2], 0x0908);  // even
  EXPECT_EQ(marks[lengths[1] % 2], 0x0D0C);  // odd
}

TEST_F(MuxerTest, TheTitleBoxHoldsTheTitleAndOneZero) {
  Bytes file = Build(CONTAINER_3GP, "Frameweaver");
  Box udta = Find(file, {"moov", "udta"});
  Box titl = Find(file, {"moov", "udta", "titl"});
  EXPECT_EQ(udta.size, 34u);
  // 8 bytes of header, 4 of version and flags, 2 at offset 4, then 11 letters and the zero make
  // 26.
  ASSERT_EQ(titl.size, 26u);
  EXPECT_EQ(BE16(file, titl.Payload() + 4), 0x2A0E);
  EXPECT_EQ(std::string(file.begin() + static_cast<long>(titl.Payload()) + 6, file.begin() + static_cast<long>(titl.at + titl.size)),
            std::string("Frameweaver\0", 12));
}

// Box names in a title or in the samples cannot mislead the offsets: the table is patched
// where it was written, not where the bytes "stco" happen to stand.
TEST_F(MuxerTest, ABoxNameInTheTitleChangesNothingElse) {
  Bytes plain = Build(CONTAINER_3GP, "Frameweaver");
  // Both titles have 11 characters, so all boxes must stand at the same places and can be compared
  // byte for byte.
  Bytes tricky = Build(CONTAINER_3GP, "stco dcmd!!");
  ASSERT_EQ(plain.size(), tricky.size());
  Box stco = Find(tricky, {"moov", "trak", "mdia", "minf", "stbl", "stco"});
  EXPECT_EQ(Bytes(plain.begin() + static_cast<long>(stco.at), plain.begin() + static_cast<long>(stco.at + stco.size)),
            Bytes(tricky.begin() + static_cast<long>(stco.at), tricky.begin() + static_cast<long>(stco.at + stco.size)));
  Box titl = Find(tricky, {"moov", "udta", "titl"});
  EXPECT_EQ(std::string(tricky.begin() + static_cast<long>(titl.Payload()) + 6, tricky.begin() + static_cast<long>(titl.at + titl.size)),
            std::string("stco dcmd!!\0", 12));
}

TEST_F(MuxerTest, OnlyTheFirstSampleAsKeyFrameGivesOneSyncEntry) {
  sync_ = {1};
  track_.syncSamples = sync_;
  Bytes file = Build(CONTAINER_3GP);
  Box stss = Find(file, {"moov", "trak", "mdia", "minf", "stbl", "stss"});
  // 8 bytes of header, 4 of version and flags, 4 for the count and 4 for the single entry.
  EXPECT_EQ(stss.size, 20u);
  EXPECT_EQ(BE32(file, stss.Payload() + 4), 1u);
  EXPECT_EQ(BE32(file, stss.Payload() + 8), 1u);
}

TEST_F(MuxerTest, DecoderInfoLongerThanOneByteCanCountIsRefused) {
  // The outer length is 23 plus the info and must fit in one byte: 232 gives 255, while 233 gives
  // 256. The refusal is an empty result.
  info_.resize(233);
  track_.decoderInfo = info_;
  EXPECT_TRUE(Build(CONTAINER_3GP).empty());
}

TEST_F(MuxerTest, WritingStampsTheClockAndReportsAFileThatCannotBeWritten) {
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);
  testing_support::TempFolder folder;
  std::string path = folder.File("movie.3gp");
  // Returns the number of bytes written, so 0 can stand for failure.
  uint32_t length = WritePhoneVideoFile(track_, path, CONTAINER_3GP, "Frameweaver");
  Bytes file = folder.Read("movie.3gp");
  EXPECT_EQ(length, file.size());
  // Seconds since 1904-01-01 00:00 UTC: 2082844800 more than since 1970.
  uint64_t expected = static_cast<uint64_t>(std::time(nullptr)) + 2082844800;
  // The clock is read again after the write, hence the tolerance of 5 seconds. The comparison uses
  // doubles so that a small difference either way cannot wrap around.
  EXPECT_NEAR(static_cast<double>(BE32(file, Find(file, {"moov", "mvhd"}).Payload() + 4)),
              static_cast<double>(static_cast<uint32_t>(expected)), 5);
  EXPECT_TRUE(ui.messages.empty());

  // The parent folder does not exist, so the file cannot be created; one message must name the
  // full path.
  std::string nowhere = folder.File("no such folder/movie.3gp");
  EXPECT_EQ(WritePhoneVideoFile(track_, nowhere, CONTAINER_3GP, "Frameweaver"), 0u);
  EXPECT_EQ(ui.MessageTexts(), (std::vector<std::string>{"ファイル書き込み失敗[" + nowhere + "]"}));
}

}  // namespace
