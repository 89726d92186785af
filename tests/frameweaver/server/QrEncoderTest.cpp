// The QR encoder: segmentation and version choice as the program states them, every level and
// mask read back by zbarimg, the capacity edges of the standard, the mask penalty.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frameweaver/server/QrEncoder.h"
#include "tests/frameweaver/server/QrTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using qr_test::LowerLetters;
using testing_support::TempFolder;

bool SameSegments(const std::vector<QrSegment>& a, const std::vector<QrSegment>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const QrSegment& x, const QrSegment& y) { return x.mode == y.mode && x.length == y.length; });
}

std::string Describe(const std::vector<QrSegment>& segments) {
  std::string text;
  for (const QrSegment& s : segments) text += "NABK"[static_cast<int>(s.mode)] + std::to_string(s.length) + " ";
  return text;
}

constexpr QrMode N = QrMode::Numeric;
constexpr QrMode A = QrMode::Alphanumeric;
constexpr QrMode B = QrMode::Byte;
constexpr QrMode K = QrMode::Kanji;

TEST(QrEncoder, SegmentsBitsAndVersionOfTheStatedCases) {
  struct Case {
    std::string text;
    std::vector<QrSegment> segments;
    int bits;
    int version;
  };
  const Case cases[] = {
      // 4 + 8 + 160 bits = 22 bytes: more than version 1-M's 16 codewords, within 2-M's 28.
      {LowerLetters(20), {{B, 20}}, 172, 2},
      {"0123456789", {{N, 10}}, 48, 1},
      // One alphanumeric segment (46 bits) beats alphanumeric + numeric (30 + 24 bits).
      {"ABC123", {{A, 6}}, 46, 1},
  };
  QrEncoder encoder;
  for (const Case& c : cases) {
    ASSERT_TRUE(encoder.Encode(QR_LEVEL_M, 0, true, -1, c.text.c_str(), 0)) << c.text;
    EXPECT_TRUE(SameSegments(encoder.Segments(), c.segments)) << c.text << ": " << Describe(encoder.Segments());
    EXPECT_EQ(encoder.BitCount(), c.bits) << c.text;
    EXPECT_EQ(encoder.Version(), c.version) << c.text;
  }
}

TEST(QrEncoder, MergePassesWeighHeadersAgainstData) {
  // Costs worked by hand for versions 1-9 (count lengths N 10, A 9, B 8, K 8).
  struct Case {
    std::string text;
    std::vector<QrSegment> segments;
  };
  const Case cases[] = {
      // A long numeric run stays apart: N10 + A3 = 78 bits, one A13 would be 85.
      {"1234567890ABC", {{N, 10}, {A, 3}}},
      // The letter joins the 8-bit segment behind: N6 + B2 = 62 bits, against A7 + B1 = 72.
      {"123456Ab", {{N, 6}, {B, 2}}},
      // ... or the one in front: B2 + N6.
      {"bA123456", {{B, 2}, {N, 6}}},
      // Both joins possible, only the front one within the limit.
      {"bA123456c", {{B, 2}, {N, 6}, {B, 1}}},
      // Three digits between 8-bit runs cost more than the header they would save.
      {"a123b", {{B, 5}}},
      {"a12345678b", {{B, 1}, {N, 8}, {B, 1}}},
      // Shift-JIS kanji take two bytes each; a lone lead byte at the end is 8-bit, and
      // 0xEB 0xC0 lies past the kanji range.
      {"\x93\xFA\x96\x7B", {{K, 4}}},
      {"\x93\xFA\x96\x7B\x8C\xEA\x82\xC5\x96", {{K, 8}, {B, 1}}},
      // One kanji beside a byte is cheaper inside the 8-bit segment: B3 36 bits, K2 + B1 45.
      {"\x93\xFA\x96", {{B, 3}}},
      {"\xEB\xC0\xEB\xC0", {{B, 4}}},
      // The ranges end at 0x9FFC and 0xEBBF; within them any second byte from 0x40 counts.
      {"\x88\xFD", {{K, 2}}},
      {"\x9F\xFD", {{B, 2}}},
      {"\xEA\xFF", {{K, 2}}},
      // Half-width katakana are single bytes.
      {"\xB1\xB2\xB3", {{B, 3}}},
  };
  for (const Case& c : cases) {
    std::vector<QrSegment> segments = SegmentQrText(c.text, 0);
    EXPECT_TRUE(SameSegments(segments, c.segments)) << c.text << ": " << Describe(segments);
  }
}

TEST(QrEncoder, CapacityEdgesOfEveryLevelReadBack) {
  // 8-bit capacities of the standard, in bytes.
  struct Edge {
    int level;
    int version;
    size_t bytes;
  };
  const Edge edges[] = {
      {QR_LEVEL_L, 1, 17},  {QR_LEVEL_M, 1, 14},   {QR_LEVEL_Q, 1, 11},   {QR_LEVEL_H, 1, 7},
      {QR_LEVEL_M, 2, 26},  {QR_LEVEL_M, 5, 84},   {QR_LEVEL_M, 9, 180},  {QR_LEVEL_M, 10, 213},
      {QR_LEVEL_L, 40, 2953}, {QR_LEVEL_M, 40, 2331}, {QR_LEVEL_Q, 40, 1663}, {QR_LEVEL_H, 40, 1273},
  };
  TempFolder dir;
  QrEncoder encoder;
  for (const Edge& edge : edges) {
    std::string text = LowerLetters(edge.bytes);
    ASSERT_TRUE(encoder.Encode(edge.level, 0, true, -1, text.c_str(), 0)) << edge.level << "/" << edge.version;
    EXPECT_EQ(encoder.Version(), edge.version) << "level " << edge.level;
    EXPECT_EQ(qr_test::DecodePicture(qr_test::SymbolPicture(encoder, 3), dir.File("edge.png")), text)
        << "level " << edge.level << " version " << edge.version;

    std::string over = LowerLetters(edge.bytes + 1);
    bool fits = encoder.Encode(edge.level, 0, true, -1, over.c_str(), 0);
    if (edge.version == QR_MAX_VERSION) {
      EXPECT_FALSE(fits) << "level " << edge.level;
      EXPECT_EQ(encoder.Size(), 0);
    } else {
      ASSERT_TRUE(fits);
      EXPECT_EQ(encoder.Version(), edge.version + 1) << "level " << edge.level;
    }
  }
}

TEST(QrEncoder, EveryGivenMaskReadsBack) {
  TempFolder dir;
  QrEncoder encoder;
  const std::string text = "http://127.0.0.1:8080/files/0f3a.3gp";
  for (int mask = 0; mask < 8; ++mask) {
    ASSERT_TRUE(encoder.Encode(QR_LEVEL_Q, 0, true, mask, text.c_str(), 0));
    EXPECT_EQ(encoder.Mask(), mask);
    EXPECT_EQ(qr_test::DecodePicture(qr_test::SymbolPicture(encoder), dir.File("mask.png")), text) << mask;
  }
}

TEST(QrEncoder, RequestedVersions) {
  QrEncoder encoder;
  const std::string small = "HELLO";
  const std::string large = LowerLetters(80);  // version 5-M
  ASSERT_TRUE(encoder.Encode(QR_LEVEL_M, 7, false, -1, small.c_str(), 0));
  EXPECT_EQ(encoder.Version(), 7);  // a larger version is used as asked
  EXPECT_EQ(encoder.Size(), 45);
  EXPECT_FALSE(encoder.Encode(QR_LEVEL_M, 3, false, -1, large.c_str(), 0));
  EXPECT_EQ(encoder.Size(), 0);
  ASSERT_TRUE(encoder.Encode(QR_LEVEL_M, 3, true, -1, large.c_str(), 0));
  EXPECT_EQ(encoder.Version(), 5);
  // A request in the middle group that the text outgrows.
  const std::string huge = LowerLetters(1500);
  EXPECT_FALSE(encoder.Encode(QR_LEVEL_M, 12, false, -1, huge.c_str(), 0));
  ASSERT_TRUE(encoder.Encode(QR_LEVEL_M, 12, true, -1, huge.c_str(), 0));
  EXPECT_GE(encoder.Version(), 27);
}

TEST(QrEncoder, EmptyTextsAndBadArgumentsFail) {
  QrEncoder encoder;
  EXPECT_FALSE(encoder.Encode(QR_LEVEL_M, 0, true, -1, "", 0));
  EXPECT_FALSE(encoder.Encode(QR_LEVEL_M, 0, true, -1, nullptr, 3));
  EXPECT_FALSE(encoder.Encode(4, 0, true, -1, "A", 0));
  EXPECT_FALSE(encoder.Encode(QR_LEVEL_M, 41, true, -1, "A", 0));
  EXPECT_FALSE(encoder.Encode(QR_LEVEL_M, 0, true, 8, "A", 0));
  // An explicit length takes bytes past a zero byte too.
  const char withZero[] = {'a', '\0', 'b'};
  ASSERT_TRUE(encoder.Encode(QR_LEVEL_M, 0, true, -1, withZero, 3));
  EXPECT_TRUE(SameSegments(encoder.Segments(), {{B, 3}}));
}

TEST(QrEncoder, TheLowerMaskWinsATie) {
  // Look through many addresses for symbols whose best penalty two masks share.
  QrEncoder encoder;
  int ties = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string text = "http://127.0.0.1:8080/files/" + std::to_string(i * 7919) + ".3gp";
    ASSERT_TRUE(encoder.Encode(QR_LEVEL_M, 0, true, -1, text.c_str(), 0));
    const auto& penalties = encoder.MaskPenalties();
    int best = *std::min_element(penalties.begin(), penalties.end());
    int first = static_cast<int>(std::find(penalties.begin(), penalties.end(), best) - penalties.begin());
    EXPECT_EQ(encoder.Mask(), first) << text;
    if (std::count(penalties.begin(), penalties.end(), best) > 1) ++ties;
  }
  EXPECT_GT(ties, 0) << "no tie met; the rule went untried";
}

TEST(QrEncoder, MaskChoiceCountsThePenaltyOfTheWholeMaskedSymbol) {
  // The choice counts with bit lines; the plain count over the finished symbol of each mask
  // must give the same numbers, for every line width of the bit counting.
  QrEncoder chooser, forced;
  const std::pair<int, std::string> cases[] = {
      {QR_LEVEL_M, "HELLO"},           {QR_LEVEL_L, LowerLetters(60)},  {QR_LEVEL_H, LowerLetters(100)},
      {QR_LEVEL_Q, LowerLetters(300)}, {QR_LEVEL_M, LowerLetters(900)}, {QR_LEVEL_M, LowerLetters(1100)},
      {QR_LEVEL_L, LowerLetters(2900)},
  };
  for (const auto& [level, text] : cases) {
    ASSERT_TRUE(chooser.Encode(level, 0, true, -1, text.c_str(), 0));
    for (int mask = 0; mask < 8; ++mask) {
      ASSERT_TRUE(forced.Encode(level, 0, true, mask, text.c_str(), 0));
      int size = forced.Size();
      std::vector<uint8_t> modules(static_cast<size_t>(size * size));
      for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) modules[static_cast<size_t>(y * size + x)] = forced.IsDark(x, y);
      }
      EXPECT_EQ(chooser.MaskPenalties()[static_cast<size_t>(mask)], QrSymbolPenalty(modules.data(), size))
          << "version " << chooser.Version() << " mask " << mask;
    }
  }
}

TEST(QrEncoder, PenaltyOfHandMadeSymbols) {
  auto square = [](int size, uint8_t value) { return std::vector<uint8_t>(static_cast<size_t>(size * size), value); };

  // All light, 5 x 5: ten runs of 5 (3 each), 16 blocks (3 each), k = -50 (100).
  EXPECT_EQ(QrSymbolPenalty(square(5, 0).data(), 5), 30 + 48 + 100);

  // A checkerboard has no run, no block and is balanced (25 dark of 49: k = 2).
  std::vector<uint8_t> board = square(7, 0);
  for (int i = 0; i < 49; ++i) board[static_cast<size_t>(i)] = (i / 7 + i % 7) % 2 == 0;
  EXPECT_EQ(QrSymbolPenalty(board.data(), 7), 0);

  // 11 x 11, light but for a finder-like row 5: columns 2..8 = dark light dark dark dark
  // light dark. Runs: 10 light rows (9 each), 5 columns broken into 5 + 5 (3 + 3), 6 light
  // columns (9 each) = 174. Blocks: 80 away from row 5, 2 + 2 beside it = 84 (252). The row
  // pattern has light on both sides and four light (with the border) on either side: 40.
  // Balance: 5 dark of 121, k = 50 - 95 = -45: 90.
  std::vector<uint8_t> finder = square(11, 0);
  for (int x : {2, 4, 5, 6, 8}) finder[static_cast<size_t>(5 * 11 + x)] = 1;
  EXPECT_EQ(QrSymbolPenalty(finder.data(), 11), 174 + 252 + 40 + 90);

  // The same pattern with a dark module two to the left and two to the right (columns 0 and
  // 10): neither side has four light modules, so no 40. Runs: columns 0 and 10 now 5 + 5
  // (6 each instead of 9): 168. Blocks: 2 fewer uniform squares beside row 5 on each of its
  // two row pairs: 80 (240). Balance: 7 dark, k = 50 - 94 = -44: 80.
  std::vector<uint8_t> closed = finder;
  closed[5 * 11 + 0] = 1;
  closed[5 * 11 + 10] = 1;
  EXPECT_EQ(QrSymbolPenalty(closed.data(), 11), 168 + 240 + 80);
}

}  // namespace
