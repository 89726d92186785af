// The QR encoder's module matrices, bit for bit: checksums recorded from the encoder as it
// stood before its Reed-Solomon and mask scoring were made faster. Texts of every mode and of
// lengths up to the largest version, at every level, the mask chosen by penalty and given.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frameweaver/server/QrEncoder.h"
#include "tests/support/Fnv1a.h"

namespace {

class Random {
 public:
  uint32_t Below(uint32_t n) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(state_ >> 33) % n;
  }

 private:
  uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

std::string Pick(Random& random, const std::string& alphabet, size_t length) {
  std::string text;
  for (size_t i = 0; i < length; ++i) text += alphabet[random.Below(static_cast<uint32_t>(alphabet.size()))];
  return text;
}

// Level-1 kanji in code page 932, two bytes each.
std::string Kanji(Random& random, size_t characters) {
  std::string text;
  for (size_t i = 0; i < characters; ++i) {
    text += static_cast<char>(0x88 + random.Below(0x10));
    text += static_cast<char>(0x9F + random.Below(0x5D));
  }
  return text;
}

// Lengths spread from a few characters to the capacity of version 40 at level L, so that
// every version group and block layout is met.
std::vector<std::string> Texts() {
  const std::string digits = "0123456789";
  const std::string upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 $%*+-./:";
  const std::string bytes = "abcdefghijklmnopqrstuvwxyz_~?&=";
  Random random;
  std::vector<std::string> texts;
  for (int i = 0; i < 160; ++i) {
    const size_t scale = 1 + random.Below(i % 4 == 0 ? 2900 : 300);
    switch (i % 5) {
      case 0: texts.push_back(Pick(random, digits, scale * 2)); break;
      case 1: texts.push_back(Pick(random, upper, scale)); break;
      case 2: texts.push_back(Pick(random, bytes, scale)); break;
      case 3: texts.push_back(Kanji(random, scale / 2 + 1)); break;
      default: {
        // One after the other, in the order the recorded sums were made with: the operands
        // of one expression may be drawn in any order.
        std::string upperPart = Pick(random, upper, scale / 4);
        std::string kanjiPart = Kanji(random, scale / 16);
        std::string digitPart = Pick(random, digits, scale / 3);
        std::string bytePart = Pick(random, bytes, scale / 8);
        texts.push_back(bytePart + digitPart + kanjiPart + upperPart);
        break;
      }
    }
  }
  return texts;
}

TEST(QrMatrixChecksumTest, EveryMatrixIsTheSameAsBefore) {
  // Per level: the mask by penalty, then mask (text number mod 8) given.
  constexpr uint64_t EXPECTED[4][2] = {{0xd21211eef271a8b0, 0xb0089cb27ae554e6},
                                       {0x1f1435df0bb031f6, 0x464aaf431e96a7e8},
                                       {0x3c5daad2be3e5ca3, 0xe6471cd0f7b0e1f0},
                                       {0xe6296ce5010e6698, 0x25092afda9130596}};
  const std::vector<std::string> texts = Texts();
  QrEncoder encoder;
  for (int level = QR_LEVEL_L; level <= QR_LEVEL_H; ++level) {
    for (int given = 0; given < 2; ++given) {
      testing_support::Fnv1a hash;
      int encoded = 0;
      for (size_t i = 0; i < texts.size(); ++i) {
        const int mask = given ? static_cast<int>(i % 8) : -1;
        if (!encoder.Encode(level, 0, true, mask, texts[i].data(), static_cast<int>(texts[i].size()))) continue;
        ++encoded;
        hash.AddValue(i);
        hash.AddValue(encoder.Version());
        hash.AddValue(encoder.Mask());
        hash.AddValue(encoder.MaskPenalties());
        for (int y = 0; y < encoder.Size(); ++y) {
          for (int x = 0; x < encoder.Size(); ++x) hash.AddValue(encoder.IsDark(x, y));
        }
      }
      EXPECT_GT(encoded, 100) << "level " << level;
      EXPECT_EQ(hash.Value(), EXPECTED[level][given])
          << "level " << level << (given ? ", masks given" : ", masks by penalty") << std::hex << ": 0x" << hash.Value();
    }
  }
}

}  // namespace
