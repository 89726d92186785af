/*
 * Turns a text into a finished QR symbol with one byte per module. Encode runs its steps in a
 * fixed order on shared members: segments become a bit stream, the stream becomes padded data
 * codewords, these are interleaved with their error correction, and the result fills the modules
 * left free by the function patterns. The patterns must be drawn first, because function_ marks
 * the modules that carry no data. The mask comes next and the format bits last, since they name
 * the mask. Field tables, generators and placement orders are built once and shared by the
 * encoders.
 */
#include "frameweaver/server/QrEncoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>

#include "frameweaver/server/QrMaskChoice.h"
#include "frameweaver/server/QrTables.h"

namespace {

// GF(256) with the field polynomial x^8 + x^4 + x^3 + x^2 + 1 (0x11D).
struct GaloisField {
  // Twice round, so that the sum of two logarithms needs no reduction modulo 255.
  std::array<uint8_t, 510> exp{};
  // Zero has no logarithm: log[0] stays 0, the same as log[1], so users of the table must treat a
  // zero operand separately.
  std::array<uint8_t, 256> log{};
  GaloisField() {
    int value = 1;
    for (int i = 0; i < 255; ++i) {
      exp[static_cast<size_t>(i)] = exp[static_cast<size_t>(i + 255)] = static_cast<uint8_t>(value);
      log[static_cast<size_t>(value)] = static_cast<uint8_t>(i);
      // A step multiplies by 2, and a ninth bit is folded back by the polynomial: 0x80 becomes
      // 0x100, then 0x1D.
      value <<= 1;
      if (value & 0x100) value ^= 0x11D;
    }
  }
  uint8_t Multiply(uint8_t a, uint8_t b) const {
    if (a == 0 || b == 0) return 0;
    return exp[static_cast<size_t>(log[a] + log[b])];
  }
};

const GaloisField& Field() {
  static const GaloisField field;
  return field;
}

// Coefficients of prod (x - a^i) for i = 0 .. degree - 1, highest power first and the
// leading 1 left out.
std::vector<uint8_t> GeneratorPolynomial(int degree) {
  const GaloisField& gf = Field();
  std::vector<uint8_t> poly(static_cast<size_t>(degree), 0);
  // Starts as the constant polynomial 1, lowest power last. Each round multiplies it by (x +
  // root), and the leading 1 drops off the front in the last round. Degree 2 goes from {0, 1} to
  // {1, 1} to {3, 2}, which is x^2 + 3x + 2.
  poly[static_cast<size_t>(degree - 1)] = 1;
  uint8_t root = 1;
  for (int i = 0; i < degree; ++i) {
    // Runs forwards so that poly[j + 1] still holds its value from the previous round.
    for (size_t j = 0; j < poly.size(); ++j) {
      poly[j] = gf.Multiply(poly[j], root);
      if (j + 1 < poly.size()) poly[j] ^= poly[j + 1];
    }
    root = gf.Multiply(root, 2);
  }
  return poly;
}

const std::vector<uint8_t>& Generator(int degree) {
  // Every block of the standard has between 7 and 30 error-correction codewords.
  static const auto table = [] {
    // Indexed directly by degree, so entries 0 to 6 stay empty.
    std::array<std::vector<uint8_t>, 31> polys;
    for (int d = 7; d <= 30; ++d) polys[static_cast<size_t>(d)] = GeneratorPolynomial(d);
    return polys;
  }();
  return table[static_cast<size_t>(degree)];
}

void ReedSolomonRemainder(const uint8_t* data, int length, const std::vector<uint8_t>& generator,
                          uint8_t* out) {
  const GaloisField& gf = Field();
  size_t degree = generator.size();
  // The generator's coefficients as logarithms once per block; a zero one adds nothing.
  std::array<uint8_t, 30> logs{};
  // The logarithm of a zero coefficient would read as that of 1; a used byte of 0 cancels such a
  // term without a branch in the inner loop.
  std::array<uint8_t, 30> used{};
  for (size_t j = 0; j < degree; ++j) {
    logs[j] = gf.log[generator[j]];
    used[j] = generator[j] != 0 ? 0xFF : 0;
  }
  std::memset(out, 0, degree);
  for (int i = 0; i < length; ++i) {
    // Polynomial division with out as the running remainder, highest power first. The leading term
    // gives the factor, and the shift drops that term because the generator's unstored leading 1
    // cancels it.
    uint8_t factor = data[i] ^ out[0];
    std::memmove(out, out + 1, degree - 1);
    out[degree - 1] = 0;
    if (factor == 0) continue;
    const size_t logFactor = gf.log[factor];
    for (size_t j = 0; j < degree; ++j) out[j] ^= gf.exp[logs[j] + logFactor] & used[j];
  }
}

// The data modules of a version in the order codewords fill them: two-column strips from
// the right edge, alternately upwards and downwards, skipping the vertical timing column.
// Remainder modules past the last codeword stay light. Made once per version, from the
// function patterns, which depend on the version alone.
const std::vector<uint16_t>& DataModuleOrder(int version, const uint8_t* function) {
  // Only the first call for a version reads function; later ones return the stored order. The
  // patterns of that version must therefore be drawn before the first call.
  static std::once_flag once[QR_MAX_VERSION + 1];
  static std::vector<uint16_t> orders[QR_MAX_VERSION + 1];
  std::call_once(once[version], [&] {
    const int size = 4 * version + 17;
    std::vector<uint16_t>& order = orders[version];
    for (int right = size - 1; right >= 1; right -= 2) {
      // Column 6 is the vertical timing column; stepping over it leaves the pairs 5-4, 3-2 and
      // 1-0.
      if (right == 6) right = 5;
      // The first strip has right = size - 1, a multiple of 4, and runs upwards. The alternation
      // survives the skipped column: strip 8 runs upwards and strip 5 downwards.
      const bool upward = ((right + 1) & 2) == 0;
      for (int step = 0; step < size; ++step) {
        const int y = upward ? size - 1 - step : step;
        for (int j = 0; j < 2; ++j) {
          const int at = y * size + right - j;
          if (!function[at]) order.push_back(static_cast<uint16_t>(at));
        }
      }
    }
  });
  return orders[version];
}

int AlphanumericValue(uint8_t byte) {
  if (byte >= '0' && byte <= '9') return byte - '0';
  if (byte >= 'A' && byte <= 'Z') return byte - 'A' + 10;
  switch (byte) {
    case ' ': return 36;
    case '$': return 37;
    case '%': return 38;
    case '*': return 39;
    case '+': return 40;
    case '-': return 41;
    case '.': return 42;
    case '/': return 43;
    default: return 44;  // ':'
  }
}

// Indexed by QrMode, so the order must follow that enum.
constexpr uint32_t MODE_INDICATOR[4] = {0x1, 0x2, 0x4, 0x8};

}  // namespace

// The buffers are sized once for version 40. Smaller symbols use only the front, with size_ as the
// row length.
QrEncoder::QrEncoder()
    : bits_(QR_MAX_BITS / 8),
      modules_(QR_MAX_SIZE * QR_MAX_SIZE),
      function_(QR_MAX_SIZE * QR_MAX_SIZE) {
  segments_.reserve(64);
}

bool QrEncoder::AppendBits(uint32_t value, int count) {
  // Tested before writing, so a refused value leaves no partial bits. The bits are ORed in, which
  // needs zeros past bitCount_; WriteSegments clears the buffer for that.
  if (bitCount_ + count > QR_MAX_BITS) return false;
  // As many bits at a time as the current byte has room for, highest first.
  while (count > 0) {
    const int room = 8 - (bitCount_ & 7);
    const int take = std::min(count, room);
    // With 4 bits free in the current byte, a 10-bit value gives its top 4 bits first, then its
    // low 6 at the top of the next byte.
    const uint32_t chunk = (value >> (count - take)) & ((1u << take) - 1);
    bits_[static_cast<size_t>(bitCount_ >> 3)] |= static_cast<uint8_t>(chunk << (room - take));
    bitCount_ += take;
    count -= take;
  }
  return true;
}

bool QrEncoder::WriteSegments(const char* text, int group) {
  std::fill(bits_.begin(), bits_.end(), 0);
  bitCount_ = 0;
  auto byteAt = [text](int i) { return static_cast<uint8_t>(text[i]); };
  int at = 0;
  for (const QrSegment& segment : segments_) {
    int countBits = QrCountBits(segment.mode, group);
    int count = segment.mode == QrMode::Kanji ? segment.length / 2 : segment.length;
    // A 10-bit count field holds at most 1023. A larger count fails the whole group, and Encode
    // goes on to the next one.
    if (count >= (1 << countBits)) return false;
    if (!AppendBits(MODE_INDICATOR[static_cast<int>(segment.mode)], 4)) return false;
    if (!AppendBits(static_cast<uint32_t>(count), countBits)) return false;
    int end = at + segment.length;
    bool ok = true;
    switch (segment.mode) {
      case QrMode::Numeric:
        for (; at < end && ok; at += 3) {
          int digits = std::min(3, end - at);
          uint32_t value = 0;
          for (int k = 0; k < digits; ++k) value = value * 10 + (byteAt(at + k) - '0');
          ok = AppendBits(value, digits * 3 + 1);  // 10, 7 or 4 bits
        }
        break;
      case QrMode::Alphanumeric:
        for (; at < end && ok; at += 2) {
          if (end - at >= 2) {
            // A pair is a two-digit number in base 45: "AB" gives 45 * 10 + 11 = 461. The largest,
            // 2024, fits 11 bits.
            ok = AppendBits(static_cast<uint32_t>(45 * AlphanumericValue(byteAt(at)) + AlphanumericValue(byteAt(at + 1))), 11);
          } else {
            ok = AppendBits(static_cast<uint32_t>(AlphanumericValue(byteAt(at))), 6);
          }
        }
        break;
      case QrMode::Byte:
        for (; at < end && ok; ++at) ok = AppendBits(byteAt(at), 8);
        break;
      case QrMode::Kanji:
        for (; at < end && ok; at += 2) {
          uint32_t code = (byteAt(at) << 8) | byteAt(at + 1);
          // Closes the gap between the two Shift-JIS ranges, so that the result fits 13 bits.
          // 0x889F becomes 0x075F, then 7 * 0xC0 + 0x5F = 1439.
          code -= code <= 0x9FFC ? 0x8140 : 0xC140;
          ok = AppendBits((code >> 8) * 0xC0 + (code & 0xFF), 13);
        }
        break;
    }
    if (!ok) return false;
    at = end;
  }
  return true;
}

bool QrEncoder::Encode(int level, int version, bool allowLarger, int mask, const char* text, int length) {
  version_ = 0;
  size_ = 0;
  mask_ = -1;
  penalties_.fill(0);
  segments_.clear();
  bitCount_ = 0;
  if (level < QR_LEVEL_L || level > QR_LEVEL_H || version < 0 || version > QR_MAX_VERSION ||
      mask < -1 || mask > 7 || text == nullptr) {
    return false;
  }
  if (length <= 0) length = static_cast<int>(std::strlen(text));
  if (length == 0) return false;
  level_ = level;

  int found = 0;
  // Segmentation and count widths depend on the version group, so each group tried is segmented
  // and written afresh. If none of its versions has room, the next group follows.
  for (int group = QrVersionGroup(version == 0 ? 1 : version); group <= 2 && found == 0; ++group) {
    segments_ = SegmentQrText(std::string_view(text, static_cast<size_t>(length)), group);
    if (static_cast<int>(segments_.size()) > QR_MAX_SEGMENTS || !WriteSegments(text, group)) continue;
    // The terminator is not counted, since CompleteData shortens it when the version is nearly
    // full.
    int needed = (bitCount_ + 7) / 8;
    int first = group == 0 ? 1 : group == 1 ? 10 : 27;
    int last = group == 0 ? 9 : group == 1 ? 26 : 40;
    for (int v = first; v <= last; ++v) {
      if (QrDataCodewords(v, level) >= needed) {
        found = v;
        break;
      }
    }
  }
  if (found == 0) {
    segments_.clear();
    bitCount_ = 0;
    return false;
  }
  if (version != 0 && version < found && !allowLarger) return false;
  // The search begins at the first version of the group, so found can lie below the request:
  // asking for 12 with a short text finds 10 and keeps 12. Both share a group, so the bits already
  // written remain valid.
  version_ = version > found ? version : found;
  size_ = 4 * version_ + 17;

  int dataCodewords = QrDataCodewords(version_, level_);
  CompleteData(dataCodewords);
  AddErrorCorrection();
  DrawFunctionPatterns();
  PlaceCodewords();

  if (mask < 0) {
    penalties_ = QrMaskPenalties(modules_.data(), function_.data(), version_, level_);
    // The first of the lowest wins: a later mask must be strictly better.
    mask = static_cast<int>(std::min_element(penalties_.begin(), penalties_.end()) - penalties_.begin());
  }
  mask_ = mask;
  QrApplyMask(modules_.data(), function_.data(), version_, mask_);
  DrawFormatBits(mask_);
  return true;
}

void QrEncoder::CompleteData(int dataCodewords) {
  // Up to four terminator bits, then zero bits to the byte boundary: both are already zero
  // in the stream, so only the length grows.
  int terminated = std::min(dataCodewords * 8, bitCount_ + 4);
  // 41 stream bits grow to 45 and round up to 6 bytes; padding starts at the seventh.
  int used = (terminated + 7) / 8;
  data_.assign(bits_.begin(), bits_.begin() + used);
  for (int i = 0; used + i < dataCodewords; ++i) data_.push_back(i % 2 == 0 ? 0xEC : 0x11);
}

void QrEncoder::AddErrorCorrection() {
  int blocks = QrBlockCount(version_, level_);
  int ecc = QrEccPerBlock(version_, level_);
  int raw = QrRawDataModules(version_) / 8;
  // The short blocks come first. With 134 codewords, 4 blocks and 18 for correction in each, two
  // blocks carry 15 data codewords and two carry 16.
  int shortBlocks = blocks - raw % blocks;
  int shortData = raw / blocks - ecc;  // long blocks carry one data codeword more
  const std::vector<uint8_t>& generator = Generator(ecc);

  codewords_.assign(static_cast<size_t>(raw), 0);
  std::array<uint8_t, 30> remainder{};
  size_t offset = 0;
  for (int b = 0; b < blocks; ++b) {
    int length = shortData + (b < shortBlocks ? 0 : 1);
    const uint8_t* block = data_.data() + offset;
    // Data codewords go column by column across the blocks; a short block has no codeword
    // in the last data column.
    for (int i = 0; i < length; ++i) {
      int column = i < shortData ? i * blocks + b : shortData * blocks + (b - shortBlocks);
      codewords_[static_cast<size_t>(column)] = block[i];
    }
    ReedSolomonRemainder(block, length, generator, remainder.data());
    // Correction codewords follow all the data, also interleaved: in that example they start at
    // 134 - 72 = 62.
    int eccStart = raw - ecc * blocks;
    for (int i = 0; i < ecc; ++i) codewords_[static_cast<size_t>(eccStart + i * blocks + b)] = remainder[static_cast<size_t>(i)];
    offset += static_cast<size_t>(length);
  }
}

void QrEncoder::SetFunction(int x, int y, bool dark) {
  size_t at = static_cast<size_t>(y * size_ + x);
  modules_[at] = dark ? 1 : 0;
  function_[at] = 1;
}

void QrEncoder::DrawFinder(int cx, int cy) {
  // The 7 x 7 finder with its light separator ring.
  for (int dy = -4; dy <= 4; ++dy) {
    for (int dx = -4; dx <= 4; ++dx) {
      int x = cx + dx;
      int y = cy + dy;
      // The finder centres lie 3 modules from the edges, so part of the separator ring falls
      // outside the symbol.
      if (x < 0 || y < 0 || x >= size_ || y >= size_) continue;
      int ring = std::max(std::abs(dx), std::abs(dy));
      SetFunction(x, y, ring != 2 && ring != 4);
    }
  }
}

void QrEncoder::DrawAlignment(int cx, int cy) {
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) SetFunction(cx + dx, cy + dy, std::max(std::abs(dx), std::abs(dy)) != 1);
  }
}

void QrEncoder::DrawFunctionPatterns() {
  size_t count = static_cast<size_t>(size_ * size_);
  std::fill(modules_.begin(), modules_.begin() + static_cast<std::ptrdiff_t>(count), 0);
  std::fill(function_.begin(), function_.begin() + static_cast<std::ptrdiff_t>(count), 0);
  // The timing lines are drawn over the full length, so the finders must come afterwards to
  // overwrite their ends.
  for (int i = 0; i < size_; ++i) {
    SetFunction(6, i, i % 2 == 0);
    SetFunction(i, 6, i % 2 == 0);
  }
  DrawFinder(3, 3);
  DrawFinder(size_ - 4, 3);
  DrawFinder(3, size_ - 4);
  std::vector<int> positions = QrAlignmentPositions(version_);
  size_t n = positions.size();
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = 0; j < n; ++j) {
      // These three positions would land on the finders.
      bool finderCorner = (i == 0 && j == 0) || (i == 0 && j == n - 1) || (i == n - 1 && j == 0);
      if (!finderCorner) DrawAlignment(positions[i], positions[j]);
    }
  }
  DrawFormatBits(0);  // reserves the format areas; drawn for real once the mask is known
  DrawVersionBits();
}

void QrEncoder::DrawFormatBits(int mask) {
  uint32_t bits = QrFormatBits(level_, mask);
  auto modules = QrFormatModules(size_);
  for (int i = 0; i < 15; ++i) {
    for (const QrModule& at : modules[static_cast<size_t>(i)]) SetFunction(at.x, at.y, ((bits >> i) & 1) != 0);
  }
  SetFunction(8, size_ - 8, true);  // the dark module
}

void QrEncoder::DrawVersionBits() {
  if (version_ < 7) return;
  // BCH(18,6) with the generator 0x1F25.
  uint32_t remainder = static_cast<uint32_t>(version_);
  // Twelve shifts leave the 12-bit remainder; the generator is XORed in when bit 11 moves out.
  // Version 7 gives 0xC94, so bits is 0x7C94.
  for (int i = 0; i < 12; ++i) remainder = (remainder << 1) ^ ((remainder >> 11) * 0x1F25);
  uint32_t bits = static_cast<uint32_t>(version_) << 12 | remainder;
  for (int i = 0; i < 18; ++i) {
    bool dark = ((bits >> i) & 1) != 0;
    // Fills a block 3 wide and 6 high left of the upper right finder, and its mirror image above
    // the lower left one. At version 7, size 45, the columns are 34 to 36.
    int a = size_ - 11 + i % 3;
    int b = i / 3;
    SetFunction(a, b, dark);
    SetFunction(b, a, dark);
  }
}

void QrEncoder::PlaceCodewords() {
  const std::vector<uint16_t>& order = DataModuleOrder(version_, function_.data());
  const size_t total = std::min(order.size(), codewords_.size() * 8);
  // Highest bit first: i = 10 takes codeword 1 shifted right by 5.
  for (size_t i = 0; i < total; ++i) modules_[order[i]] = (codewords_[i >> 3] >> (7 - (i & 7))) & 1;
}
