#include "frameweaver/server/QrMaskChoice.h"

#include <bit>
#include <memory>
#include <mutex>
#include <vector>

#include "frameweaver/server/QrEncoder.h"

namespace {

// Lines carry four light modules of border on each side, so that "outside the symbol" reads
// as light without a test; bit PAD + x is module x.
constexpr int PAD = 4;
constexpr int MAX_WORDS = 3;  // 177 + 2 x 4 bits

int WordsFor(int size) { return (size + 2 * PAD + 63) / 64; }

bool MaskInverts(int mask, int x, int y) {
  switch (mask) {
    case 0: return (x + y) % 2 == 0;
    case 1: return y % 2 == 0;
    case 2: return x % 3 == 0;
    case 3: return (x + y) % 3 == 0;
    case 4: return (x / 3 + y / 2) % 2 == 0;
    case 5: return x * y % 2 + x * y % 3 == 0;
    case 6: return (x * y % 2 + x * y % 3) % 2 == 0;
    default: return ((x + y) % 2 + x * y % 3) % 2 == 0;
  }
}

template <int W>
struct Line {
  uint64_t w[W];
};

template <int W>
inline Line<W> operator&(Line<W> a, const Line<W>& b) {
  for (int i = 0; i < W; ++i) a.w[i] &= b.w[i];
  return a;
}
template <int W>
inline Line<W> operator|(Line<W> a, const Line<W>& b) {
  for (int i = 0; i < W; ++i) a.w[i] |= b.w[i];
  return a;
}
template <int W>
inline Line<W> operator^(Line<W> a, const Line<W>& b) {
  for (int i = 0; i < W; ++i) a.w[i] ^= b.w[i];
  return a;
}
template <int W>
inline Line<W> operator~(Line<W> a) {
  for (int i = 0; i < W; ++i) a.w[i] = ~a.w[i];
  return a;
}
// Bit i of the result is bit i + k of a (1 <= k <= 63); zeros come in from above.
template <int W>
inline Line<W> Down(const Line<W>& a, int k) {
  Line<W> r;
  for (int i = 0; i < W; ++i) r.w[i] = (a.w[i] >> k) | (i + 1 < W ? a.w[i + 1] << (64 - k) : 0);
  return r;
}
// Bit i of the result is bit i - k of a.
template <int W>
inline Line<W> Up(const Line<W>& a, int k) {
  Line<W> r;
  for (int i = 0; i < W; ++i) r.w[i] = (a.w[i] << k) | (i > 0 ? a.w[i - 1] >> (64 - k) : 0);
  return r;
}
// Set bits of a word. Without the processor's own instruction in the baseline build,
// std::popcount is a call into the compiler's run-time library; this stays inline.
inline int PopCount(uint64_t x) {
#if defined(__POPCNT__)
  return std::popcount(x);
#else
  x -= (x >> 1) & 0x5555555555555555ULL;
  x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
#endif
}

template <int W>
inline int Count(const Line<W>& a) {
  int n = 0;
  for (int i = 0; i < W; ++i) n += PopCount(a.w[i]);
  return n;
}
template <int W>
inline bool Any(const Line<W>& a) {
  uint64_t any = 0;
  for (int i = 0; i < W; ++i) any |= a.w[i];
  return any != 0;
}
template <int W>
Line<W> Range(int from, int to) {  // bits from .. to - 1
  Line<W> r{};
  for (int b = from; b < to; ++b) r.w[b / 64] |= uint64_t{1} << (b % 64);
  return r;
}

// Masks of one symbol size.
template <int W>
struct Ranges {
  Line<W> pairs;   // i with modules i and i + 1 both inside
  Line<W> starts;  // i where a 7-module pattern fits inside
  explicit Ranges(int size) : pairs(Range<W>(PAD, PAD + size - 1)), starts(Range<W>(PAD, PAD + size - 6)) {}
};

// Runs of five or more and finder-like patterns of one line of dark bits.
template <int W>
int LinePenalty(const Line<W>& dark, const Ranges<W>& ranges) {
  // Window [i, i + 4] of one colour: a run of L >= 5 has L - 4 of them and one start, and
  // adds L - 2 = (L - 4) + 2.
  Line<W> same = ~(dark ^ Down(dark, 1)) & ranges.pairs;
  Line<W> five = same & Down(same, 1) & Down(same, 2) & Down(same, 3);
  int penalty = Count(five) + 2 * Count(five & ~Up(five, 1));

  Line<W> core = dark & ~Down(dark, 1) & Down(dark, 2) & Down(dark, 3) & Down(dark, 4) & ~Down(dark, 5) &
                 Down(dark, 6) & ranges.starts;
  if (Any(core)) {
    Line<W> light = ~dark;
    Line<W> before = Up(light, 1);
    Line<W> after = Down(light, 7);
    Line<W> fourBefore = before & Up(light, 2) & Up(light, 3) & Up(light, 4);
    Line<W> fourAfter = after & Down(light, 8) & Down(light, 9) & Down(light, 10);
    penalty += 40 * Count(core & before & after & (fourBefore | fourAfter));
  }
  return penalty;
}

// The data modules each mask inverts, as bit lines by row and by column.
struct MaskPattern {
  std::vector<uint64_t> rows[8];
  std::vector<uint64_t> columns[8];
};

const MaskPattern& PatternFor(int version, const uint8_t* function) {
  static std::once_flag once[QR_MAX_VERSION + 1];
  static std::unique_ptr<MaskPattern> patterns[QR_MAX_VERSION + 1];
  std::call_once(once[version], [&] {
    int size = 4 * version + 17;
    int words = WordsFor(size);
    auto pattern = std::make_unique<MaskPattern>();
    for (int m = 0; m < 8; ++m) {
      pattern->rows[m].assign(static_cast<size_t>(size * words), 0);
      pattern->columns[m].assign(static_cast<size_t>(size * words), 0);
      for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
          if (function[y * size + x] || !MaskInverts(m, x, y)) continue;
          pattern->rows[m][static_cast<size_t>(y * words + (PAD + x) / 64)] |= uint64_t{1} << ((PAD + x) % 64);
          pattern->columns[m][static_cast<size_t>(x * words + (PAD + y) / 64)] |= uint64_t{1} << ((PAD + y) % 64);
        }
      }
    }
    patterns[version] = std::move(pattern);
  });
  return *patterns[version];
}

template <int W>
std::array<int, 8> Penalties(const uint8_t* modules, const uint8_t* function, int version, int level) {
  int size = 4 * version + 17;
  const MaskPattern& pattern = PatternFor(version, function);
  Ranges<W> ranges(size);
  std::array<Line<W>, QR_MAX_SIZE> rows{};
  std::array<Line<W>, QR_MAX_SIZE> columns{};
  // Without a branch per module: the modules are dark or light at random.
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const uint64_t dark = modules[y * size + x] & 1u;
      rows[static_cast<size_t>(y)].w[(PAD + x) / 64] |= dark << ((PAD + x) % 64);
      columns[static_cast<size_t>(x)].w[(PAD + y) / 64] |= dark << ((PAD + y) % 64);
    }
  }
  auto formatModules = QrFormatModules(size);
  uint32_t drawn = QrFormatBits(level, 0);
  int total = size * size;

  std::array<int, 8> penalties{};
  std::array<Line<W>, QR_MAX_SIZE> maskedRows;
  std::array<Line<W>, QR_MAX_SIZE> maskedColumns;
  for (int m = 0; m < 8; ++m) {
    for (int i = 0; i < size; ++i) {
      const uint64_t* r = &pattern.rows[m][static_cast<size_t>(i * W)];
      const uint64_t* c = &pattern.columns[m][static_cast<size_t>(i * W)];
      for (int k = 0; k < W; ++k) {
        maskedRows[static_cast<size_t>(i)].w[k] = rows[static_cast<size_t>(i)].w[k] ^ r[k];
        maskedColumns[static_cast<size_t>(i)].w[k] = columns[static_cast<size_t>(i)].w[k] ^ c[k];
      }
    }
    // The format bits of this mask in place of those drawn.
    uint32_t change = drawn ^ QrFormatBits(level, m);
    for (int bit = 0; bit < 15; ++bit) {
      if (!((change >> bit) & 1)) continue;
      for (const QrModule& at : formatModules[static_cast<size_t>(bit)]) {
        maskedRows[static_cast<size_t>(at.y)].w[(PAD + at.x) / 64] ^= uint64_t{1} << ((PAD + at.x) % 64);
        maskedColumns[static_cast<size_t>(at.x)].w[(PAD + at.y) / 64] ^= uint64_t{1} << ((PAD + at.y) % 64);
      }
    }

    int penalty = 0;
    int dark = 0;
    for (int i = 0; i < size; ++i) {
      const Line<W>& row = maskedRows[static_cast<size_t>(i)];
      penalty += LinePenalty(row, ranges) + LinePenalty(maskedColumns[static_cast<size_t>(i)], ranges);
      dark += Count(row);
      if (i + 1 < size) {
        const Line<W>& next = maskedRows[static_cast<size_t>(i + 1)];
        Line<W> block = ~(row ^ next) & ~(row ^ Down(row, 1)) & ~(next ^ Down(next, 1)) & ranges.pairs;
        penalty += 3 * Count(block);
      }
    }
    int k = 50 - (100 * (total - dark)) / total;
    penalty += 10 * ((k < 0 ? -k : k) / 5);
    penalties[static_cast<size_t>(m)] = penalty;
  }
  return penalties;
}

}  // namespace

uint32_t QrFormatBits(int level, int mask) {
  // The level as L 01, M 00, Q 11, H 10.
  static constexpr uint32_t LEVEL_BITS[4] = {1, 0, 3, 2};
  uint32_t data = LEVEL_BITS[level] << 3 | static_cast<uint32_t>(mask);
  uint32_t remainder = data;
  for (int i = 0; i < 10; ++i) remainder = (remainder << 1) ^ ((remainder >> 9) * 0x537);
  return (data << 10 | remainder) ^ 0x5412;
}

std::array<std::array<QrModule, 2>, 15> QrFormatModules(int size) {
  std::array<std::array<QrModule, 2>, 15> at{};
  for (int i = 0; i < 15; ++i) {
    QrModule first = i <= 5 ? QrModule{8, i} : i == 6 ? QrModule{8, 7} : i == 7 ? QrModule{8, 8}
                   : i == 8 ? QrModule{7, 8} : QrModule{14 - i, 8};
    QrModule second = i < 8 ? QrModule{size - 1 - i, 8} : QrModule{8, size - 15 + i};
    at[static_cast<size_t>(i)] = {first, second};
  }
  return at;
}

std::array<int, 8> QrMaskPenalties(const uint8_t* modules, const uint8_t* function, int version, int level) {
  switch (WordsFor(4 * version + 17)) {
    case 1: return Penalties<1>(modules, function, version, level);
    case 2: return Penalties<2>(modules, function, version, level);
    default: return Penalties<MAX_WORDS>(modules, function, version, level);
  }
}

void QrApplyMask(uint8_t* modules, const uint8_t* function, int version, int mask) {
  const MaskPattern& pattern = PatternFor(version, function);
  int size = 4 * version + 17;
  int words = WordsFor(size);
  for (int y = 0; y < size; ++y) {
    const uint64_t* row = &pattern.rows[mask][static_cast<size_t>(y * words)];
    for (int x = 0; x < size; ++x) modules[y * size + x] ^= static_cast<uint8_t>((row[(PAD + x) / 64] >> ((PAD + x) % 64)) & 1);
  }
}
