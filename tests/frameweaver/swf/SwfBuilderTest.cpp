/*
 * Checks the SWF writer byte by byte, from single bit fields and rectangles up to whole saved
 * movies. Most tests call BeginMovie, then Mark, run one operation and compare what Added returns
 * with hand-written hex. Where exact bytes would be unwieldy, the movie is closed with EndMovie
 * and read back through swf_test::ParseMovie, so tags can be examined one at a time. Messages
 * raised on bad input are collected by the recording UI and compared as well.
 */
#include "frameweaver/swf/SwfBuilder.h"

#include <gtest/gtest.h>

#include "frameweaver/swf/SwfBitWriter.h"
#include "frameweaver/swf/SwfRecords.h"
#include "platform/ui/RecordingUi.h"
#include "tests/frameweaver/swf/SwfTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using swf_test::Hex;
using testing_support::TempFolder;

// Members are built in declaration order and destroyed in reverse: scope_ takes ui_, so ui_ has to
// stay above it.
class SwfBuilderTest : public ::testing::Test {
 protected:
  // The bytes each operation adds after the movie's start.
  std::vector<uint8_t> Added() const {
    auto all = builder_.Bytes();
    return std::vector<uint8_t>(all.begin() + static_cast<long>(mark_), all.end());
  }
  // Call it after BeginMovie, or Added also returns the header and background tag. A second call
  // moves the start forward, which lets one movie serve several cases.
  void Mark() { mark_ = builder_.Bytes().size(); }

  platform::RecordingUi ui_;
  platform::ScopedUi scope_{ui_};
  TempFolder dir_;
  CSwfBuilder builder_;
  size_t mark_ = 0;
};

// The sign is ignored while halving and the extra bit makes room for it. 4800 reaches zero after
// 13 halvings, giving 14; -1 gives 2, the same as 1.
TEST(SwfBitWidthTest, HalvingsUntilZeroPlusOne) {
  const std::pair<int64_t, int> cases[] = {
      {0, 1}, {1, 2}, {-1, 2}, {2, 3}, {255, 9}, {-255, 9}, {4800, 14}, {-4800, 14}, {6400, 14}, {0x140000, 22},
  };
  for (auto [value, bits] : cases) EXPECT_EQ(SwfBitWidth(value), bits) << value;
}

// Twenty twips to the pixel: 240 becomes 4800 and 320 becomes 6400. Five bits hold the width 14,
// then four 14-bit values follow, 61 bits in all, padded to 8 bytes.
TEST(SwfRecordsTest, StageRectOf240By320) {
  EXPECT_EQ(SwfRect(0, 4800, 0, 6400), Hex("70 00 09 60 00 00 C8 00"));
}

// With no setter called, the stage is 240 by 320 and the background white. The length field 1B is
// 27: 20 bytes of header, 5 of background tag and 2 of end tag.
TEST_F(SwfBuilderTest, EmptyMovieIs27Bytes) {
  builder_.BeginMovie();
  builder_.EndMovie();
  auto all = builder_.Bytes();
  EXPECT_EQ(std::vector<uint8_t>(all.begin(), all.end()),
            Hex("46 57 53 04 1B 00 00 00 70 00 09 60 00 00 C8 00 00 0C 00 00 43 02 FF FF FF 00 00"));
  EXPECT_EQ(builder_.FrameCount(), 0);
}

TEST_F(SwfBuilderTest, HeaderCarriesStageBackgroundAndFrameCount) {
  builder_.SetStageSize(800, 600);
  builder_.SetBgColor(0x00332211);  // COLORREF: red 11, green 22, blue 33
  builder_.BeginMovie();
  // 300 needs both bytes of the header's frame count; the zero and negative calls below must add
  // neither frames nor tags.
  builder_.ShowFrames(300);
  builder_.ShowFrames(0);
  builder_.ShowFrames(-4);
  builder_.EndMovie();
  auto all = builder_.Bytes();
  swf_test::Movie movie = swf_test::ParseMovie({all.begin(), all.end()});
  EXPECT_EQ(movie.frameCount, 300);
  // 16000 twips needs 15 bits, so the rectangle takes 5 + 4 * 15 = 65 bits, which is 9 bytes
  // instead of the default stage's 8.
  EXPECT_EQ(std::vector<uint8_t>(all.begin() + 8, all.begin() + 8 + 9), SwfRect(0, 16000, 0, 12000));
  ASSERT_GE(movie.tags.size(), 2u);
  EXPECT_EQ(movie.tags[0].whole, Hex("43 02 11 22 33"));
  EXPECT_EQ(movie.tags[1].whole, Hex("40 00"));
  EXPECT_EQ(swf_test::Count(movie, swf_test::SHOW_FRAME), 300);
}

TEST_F(SwfBuilderTest, BitmapShapeOfA240By320Picture) {
  builder_.BeginMovie();
  Mark();
  // The extents go vertical first, 320 before 240, while the pixel rectangle ends with width, then
  // height.
  builder_.DefineBitmapShape2(2, 1, 0, 0, 320 * 20, 240 * 20, {0, 0, 240, 320});
  EXPECT_EQ(Added(), Hex("A8 05 02 00 70 00 09 60 00 00 C8 00 01 41 01 00 D9 40 00 05 00 00 00 00 10 0D C9 60 "
                         "32 01 F1 9C 03 C2 D4 0F 16 40 3C 12 C0 00"));
}

// Offsets here are twips. -4800 needs 14 bits, so the matrix is 2 flag bits, 5 width bits and 28
// value bits, 35 bits in 5 bytes. A zero offset stores width 0 and no values, leaving a single
// byte.
TEST_F(SwfBuilderTest, PlaceObjectExamples) {
  builder_.BeginMovie();
  const struct {
    int32_t character, x, y, depth;
    const char* bytes;
  } cases[] = {
      {2, 0, 0, 1, "86 06 06 01 00 02 00 00"},
      {2, -4800, 0, 3, "8A 06 06 03 00 02 00 1D 6A 00 00 00"},
      {4, -3200, 0, 2, "8A 06 06 02 00 04 00 1B 38 00 00 00"},
      {4, -1600, 0, 3, "89 06 06 03 00 04 00 19 38 00 00"},
      {4, 0, 0, 2, "86 06 06 02 00 04 00 00"},
  };
  for (const auto& c : cases) {
    Mark();
    builder_.PlaceObject(c.character, c.x, c.y, true, false, c.depth, false, 0, 0, 255);
    EXPECT_EQ(Added(), Hex(c.bytes)) << c.bytes;
  }
}

TEST_F(SwfBuilderTest, PutTextExample) {
  builder_.BeginMovie();
  Mark();
  int32_t counter = 7;
  // Unlike PlaceObject, the position is in pixels: 10 and 20 end up as 200 and 400 twips. The font
  // takes id 7 and the text id 8, so the counter comes back as 9, the next free id.
  builder_.PutText(counter, "ABC", 10, 20, 100, 0, 0x0000FF, 1.0);
  EXPECT_EQ(Added(), Hex("3F 0C 19 00 00 00 07 00 50 00 10 82 6C 82 72 20 82 6F 83 53 83 56 83 62 83 4E 00 00 00 "
                         "02 00 "
                         "7F 09 21 00 00 00 08 00 60 00 38 40 00 15 40 AD 30 07 00 A8 02 FF 00 00 FF 00 00 00 00 "
                         "00 00 00 00 00 00 41 42 43 00 "
                         "89 06 06 64 00 08 00 14 64 32 00"));
  EXPECT_EQ(counter, 9);
}

TEST_F(SwfBuilderTest, ScaledTextCarriesTheScaleInItsMatrix) {
  builder_.BeginMovie();
  int32_t counter = 1;
  builder_.PutText(counter, "x", 0, 0, 100, 0, 0, 0.3);
  builder_.EndMovie();
  auto bytes = builder_.Bytes();
  swf_test::Movie movie = swf_test::ParseMovie({bytes.begin(), bytes.end()});
  // Background, font and text tags come first, so the placement is the fourth.
  const swf_test::Tag& place = movie.tags[3];
  ASSERT_EQ(place.code, swf_test::PLACE2);
  // The matrix starts after one flag byte, two of depth and two of character id.
  swf_test::BitReader bits(place.body, 5);
  ASSERT_EQ(bits.Unsigned(1), 1u);  // HasScale
  int n = int(bits.Unsigned(5));
  // Scales are 16.16 fixed point, cut rather than rounded: 0.3 * 65536 = 19660.8 becomes 19660.
  EXPECT_EQ(bits.Signed(n), 19660);
  EXPECT_EQ(bits.Signed(n), 19660);
}

TEST_F(SwfBuilderTest, Mp3SoundOfThreeMonoFrames) {
  // MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, no padding, single channel: 417 bytes a frame.
  std::vector<uint8_t> mp3;
  for (int f = 0; f < 3; ++f) {
    std::vector<uint8_t> frame = testing_support::PatternBytes(417, uint8_t(f + 1));
    frame[0] = 0xFF, frame[1] = 0xFB, frame[2] = 0x90, frame[3] = 0xC0;
    mp3.insert(mp3.end(), frame.begin(), frame.end());
  }
  dir_.Write("three.mp3", mp3);
  builder_.BeginMovie();
  Mark();
  int32_t counter = 3;
  builder_.DefineSoundMp3(counter, dir_.File("three.mp3"));
  // 1260 is 9 bytes of sound fields plus 3 * 417 of frames. The sample count 80 0D 00 00 is 3456,
  // or 3 * 1152.
  std::vector<uint8_t> expected = Hex("BF 03 EC 04 00 00 03 00 2E 80 0D 00 00 00 00");  // long header, 1260 bytes
  expected.insert(expected.end(), mp3.begin(), mp3.end());
  EXPECT_EQ(Added(), expected);
  EXPECT_EQ(counter, 4);
}

TEST_F(SwfBuilderTest, MissingMp3IsNamedAndGivesASoundWithoutFrames) {
  builder_.BeginMovie();
  Mark();
  int32_t counter = 5;
  builder_.DefineSoundMp3(counter, dir_.File("gone.mp3"));
  // The tag is still written, with a sample count of zero, so the id stays defined.
  EXPECT_EQ(Added(), Hex("89 03 05 00 2F 00 00 00 00 00 00"));
  EXPECT_EQ(ui_.MessageTexts(), (std::vector<std::string>{dir_.File("gone.mp3"), "CSwfBuilder::Error"}));
}

TEST_F(SwfBuilderTest, DeviceSoundAndStartSound) {
  dir_.Write("tmp_mobile.mld", Hex("6D 65 6C 6F 01 02"));
  builder_.BeginMovie();
  Mark();
  int32_t counter = 4;
  builder_.DefineSoundDevice(counter, dir_.File("tmp_mobile.mld"));
  builder_.StartSound(4);
  // The device sound's length is 13: 7 bytes of fields, then the 6 file bytes unchanged, without
  // the two extra bytes an MP3 sound has before its frames.
  EXPECT_EQ(Added(), Hex("8D 03 04 00 F0 00 00 00 00 6D 65 6C 6F 01 02 C3 03 04 00 00"));
  EXPECT_EQ(counter, 5);
}

// One message is expected for each missing marker: the cut file lacks only the end, the text file
// both. The bytes are embedded either way.
TEST_F(SwfBuilderTest, JpegBytesGoInAfterTheEmptyTableWhateverTheyAre) {
  const struct {
    const char* name;
    std::vector<uint8_t> file;
    size_t messages;
  } cases[] = {
      {"good.jpg", Hex("FF D8 01 02 FF D9"), 0},
      {"cut.jpg", Hex("FF D8 01 02"), 1},
      {"text.jpg", Hex("41 42 43"), 2},
  };
  builder_.BeginMovie();
  for (const auto& c : cases) {
    // Clears the previous case's messages so that each count stands alone.
    ui_.messages.clear();
    dir_.Write(c.name, c.file);
    Mark();
    builder_.DefineBitsJpeg(9, dir_.File(c.name));
    uint16_t header = uint16_t(21 << 6 | (6 + c.file.size()));  // DefineBitsJPEG2, short form
    std::vector<uint8_t> expected = {uint8_t(header), uint8_t(header >> 8), 0x09, 0x00, 0xFF, 0xD9, 0xFF, 0xD8};
    expected.insert(expected.end(), c.file.begin(), c.file.end());
    EXPECT_EQ(Added(), expected) << c.name;
    EXPECT_EQ(ui_.MessageTexts(),
              std::vector<std::string>(c.messages, "JPEGファイルではないか、あるいはファイルが壊れています。"))
        << c.name;
  }
}

// An edge record stores its bit count minus 2, so 2 is the smallest it can express, even for a
// delta of 0. The first shape is 30 pixels high, hence the 600 twips.
TEST_F(SwfBuilderTest, ZeroLengthEdgesHaveTwoBitsAndDeltaZero) {
  builder_.BeginMovie();
  builder_.WriteDefineShapeForJPEG(5, 1, {10, 10, 10, 40}, FILL_REPEATING_BITMAP);  // no width
  builder_.DefineBitmapShape2(6, 1, 0, 0, 0, 0, {0, 0, 0, 0});                       // nothing at all
  builder_.EndMovie();
  auto bytes = builder_.Bytes();
  swf_test::Movie movie = swf_test::ParseMovie({bytes.begin(), bytes.end()});
  ASSERT_EQ(movie.tags.size(), 4u);
  // DefineShape always uses the long header.
  EXPECT_EQ(movie.tags[1].whole[0] & 0x3F, 0x3F);
  auto narrow = swf_test::EdgesOf(swf_test::ShapeRecordsOf(movie.tags[1]));
  ASSERT_EQ(narrow.size(), 4u);
  EXPECT_EQ(narrow[0].delta, -600);
  EXPECT_EQ(narrow[1].numBits, 2);
  EXPECT_EQ(narrow[1].delta, 0);
  EXPECT_EQ(narrow[2].delta, 600);
  EXPECT_EQ(narrow[3].numBits, 2);
  EXPECT_EQ(narrow[3].delta, 0);
  for (const auto& edge : swf_test::EdgesOf(swf_test::ShapeRecordsOf(movie.tags[2]))) {
    EXPECT_EQ(edge.numBits, 2);
    EXPECT_EQ(edge.delta, 0);
  }
}

// An edge value has at most 17 signed bits, up to 65535 twips. The 5000-pixel side is 100000 twips
// and needs several records, whose deltas must still add up to the full length both ways.
TEST_F(SwfBuilderTest, EdgesTooLongForOneRecordAreSplit) {
  builder_.BeginMovie();
  builder_.DefineBitmapShape2(2, 1, 0, 0, 100 * 20, 5000 * 20, {0, 0, 5000, 100});
  builder_.EndMovie();
  auto bytes = builder_.Bytes();
  swf_test::Movie movie = swf_test::ParseMovie({bytes.begin(), bytes.end()});
  int64_t across = 0;
  int64_t back = 0;
  for (const auto& edge : swf_test::EdgesOf(swf_test::ShapeRecordsOf(movie.tags[1]))) {
    EXPECT_LE(edge.numBits, 17);
    if (!edge.vertical) (edge.delta < 0 ? back : across) += edge.delta;
  }
  EXPECT_EQ(across, 100000);
  EXPECT_EQ(back, -100000);
}

TEST_F(SwfBuilderTest, NegativeUnsignedFieldShowsTheBuilderErrorAndWritesZero) {
  SwfBitWriter bits;
  bits.Unsigned(-3, 4);
  bits.Unsigned(5, 4);
  // The rejected field keeps its four bits as zeros, so the 5 after it stays in place: 0000 0101.
  EXPECT_EQ(bits.Finish(), Hex("05"));
  EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{"CSwfBuilder::Error"});
}

TEST_F(SwfBuilderTest, RotatedMatrixIsNotWritten) {
  SwfMatrix matrix;
  matrix.hasRotate = true;
  // The single zero byte is a complete matrix without scale, rotation or offset, so the records
  // after it can still be read.
  EXPECT_EQ(SwfMatrixRecord(matrix), Hex("00"));
  EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{"未実装"});
}

TEST_F(SwfBuilderTest, MoviePastTwoMebibytesIsWrittenWhole) {
  // A "JPEG" of 5 MiB between its markers.
  std::vector<uint8_t> big = testing_support::PatternBytes(5 << 20, 7);
  big[0] = 0xFF, big[1] = 0xD8, big[big.size() - 2] = 0xFF, big.back() = 0xD9;
  dir_.Write("big.jpg", big);
  builder_.BeginMovie();
  builder_.DefineBitsJpeg(1, dir_.File("big.jpg"));
  builder_.ShowFrames(2);
  builder_.EndMovie();
  // The picture alone fills 5 MiB and the tags push past it, so the buffer has to grow by a
  // further whole step.
  EXPECT_GE(builder_.Capacity(), size_t{6} << 20);
  EXPECT_EQ(builder_.Capacity() % SWF_BUFFER_STEP, 0u);
  ASSERT_TRUE(builder_.SaveToFile(dir_.File("big.swf")));
  swf_test::Movie movie = swf_test::ParseMovie(dir_.Read("big.swf"));
  ASSERT_EQ(movie.tags.size(), 5u);
  EXPECT_EQ(movie.frameCount, 2);
  // Skips the two id bytes and the four bytes of the empty table before the picture.
  std::vector<uint8_t> embedded(movie.tags[1].body.begin() + 6, movie.tags[1].body.end());
  EXPECT_EQ(embedded, big);
}

}  // namespace
