// Our QR encoder side by side with libqrencode: the same 10,000 varied texts (addresses,
// digits, upper-case codes, lower-case text, Japanese text in code page 932, mixtures), each
// encoded at level M in the smallest version with the mask chosen by penalty. Prints the best
// of several rounds for both and the ratio (ours / libqrencode; below 1.0 means ours is faster).

#include <qrencode.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "frameweaver/server/QrEncoder.h"

namespace {

constexpr int TEXTS = 10000;
constexpr int ROUNDS = 5;

// A 64-bit linear congruential generator with a fixed seed, so each run builds its texts from the
// same sequence of numbers.
class Random {
 public:
  uint32_t Next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    // The low bits of such a generator repeat after short periods, so the result is taken from the
    // top 31 bits.
    return static_cast<uint32_t>(state_ >> 33);
  }
  // Gives 0 to n - 1; n must be above zero, since it is the divisor.
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }

 private:
  uint64_t state_ = 0x2545F4914F6CDD1DULL;
};

std::string Pick(Random& random, const char* alphabet, int length) {
  std::string text;
  int size = static_cast<int>(std::char_traits<char>::length(alphabet));
  for (int i = 0; i < length; ++i) text += alphabet[random.Below(size)];
  return text;
}

// Hiragana and level-1 kanji, two bytes each.
std::string Japanese(Random& random, int characters) {
  std::string text;
  for (int i = 0; i < characters; ++i) {
    // One character in three is hiragana, 0x829F to 0x82F0. The others have a lead byte of 0x88 to
    // 0x97 and a trail byte of 0x9F to 0xFB.
    if (random.Below(3) == 0) {
      text += static_cast<char>(0x82);
      text += static_cast<char>(0x9F + random.Below(0x52));
    } else {
      text += static_cast<char>(0x88 + random.Below(0x10));
      text += static_cast<char>(0x9F + random.Below(0x5D));
    }
  }
  return text;
}

std::vector<std::string> MakeTexts() {
  static const char* LOWER = "abcdefghijklmnopqrstuvwxyz";
  static const char* HEX = "0123456789abcdef";
  static const char* UPPER = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 $%*+-./:";
  Random random;
  std::vector<std::string> texts;
  for (int i = 0; i < TEXTS; ++i) {
    // The remainder fixes the mix: of 10,000 texts, 3,334 are addresses, 1,667 digits, 1,667
    // upper-case codes, 1,666 Japanese and 1,666 mixtures.
    switch (i % 6) {
      case 0:
      case 1:  // download addresses, the texts the dialog shows
        texts.push_back("http://" + Pick(random, LOWER, 4 + random.Below(12)) + ".example.jp:8080/files/" +
                        Pick(random, HEX, 32) + (random.Below(2) ? ".3gp" : ".swf"));
        break;
      case 2:
        texts.push_back(Pick(random, "0123456789", 10 + random.Below(600)));
        break;
      case 3:
        texts.push_back(Pick(random, UPPER, 5 + random.Below(300)));
        break;
      case 4:
        texts.push_back(Japanese(random, 4 + random.Below(120)));
        break;
      default:  // mixtures that the segmentation has to weigh
        // The last three parts can each be empty, while the first has at least three letters, so a
        // mixture is never an empty text.
        texts.push_back(Pick(random, LOWER, 3 + random.Below(40)) + Pick(random, "0123456789", random.Below(30)) +
                        Japanese(random, random.Below(20)) + Pick(random, UPPER, random.Below(30)));
        break;
    }
  }
  return texts;
}

// Runs the whole set ROUNDS times and keeps the shortest round, the one least disturbed by other
// work on the machine. The encode callable returns a number for each text, and their sum leaves
// through checksum.
template <typename Encode>
double BestSeconds(const std::vector<std::string>& texts, Encode encode, long& checksum) {
  double best = 1e30;
  for (int round = 0; round < ROUNDS; ++round) {
    // Reset in each round, so the caller gets the sum of one round and not of all five.
    checksum = 0;
    auto start = std::chrono::steady_clock::now();
    for (const std::string& text : texts) checksum += encode(text);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

}  // namespace

int main() {
  std::vector<std::string> texts = MakeTexts();
  size_t bytes = 0;
  for (const std::string& text : texts) bytes += text.size();

  QrEncoder encoder;
  long oursSum = 0;
  double ours = BestSeconds(texts, [&](const std::string& text) {
    // QR versions run from 1 to 40, so a failure counted as -1000 shows up as a clear drop in the
    // printed sum.
    if (!encoder.Encode(QR_LEVEL_M, 0, true, -1, text.c_str(), static_cast<int>(text.size()))) return -1000;
    return encoder.Version();
  }, oursSum);

  long theirsSum = 0;
  double theirs = BestSeconds(texts, [](const std::string& text) {
    // Version 0 lets the library choose the smallest version that fits, the kanji hint lets it
    // pack Shift-JIS pairs, and the final 1 keeps lower case as it is.
    QRcode* code = QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_KANJI, 1);
    if (code == nullptr) return -1000;
    // Read before the free, which releases the structure that holds it.
    int version = code->version;
    QRcode_free(code);
    return version;
  }, theirsSum);

  std::printf("texts: %d (%zu bytes), level M, smallest version, mask by penalty; best of %d rounds\n", TEXTS, bytes,
              ROUNDS);
  // Seconds for the set become microseconds for one code: 0.5 s over 10,000 texts is 50 us.
  std::printf("ours        %8.3f s  %7.1f us per code  (sum of versions %ld)\n", ours, ours / TEXTS * 1e6, oursSum);
  std::printf("libqrencode %8.3f s  %7.1f us per code  (sum of versions %ld)\n", theirs, theirs / TEXTS * 1e6,
              theirsSum);
  std::printf("ratio ours / libqrencode: %.2f\n", ours / theirs);
  return 0;
}
