// Splitting a text into segments: classify every byte, then two merge passes that trade
// segment headers against the cost of the data in each mode.

#include <cstddef>
#include <cstdint>

#include "frameweaver/server/QrEncoder.h"
#include "frameweaver/server/QrTables.h"

namespace {

bool IsAlphanumeric(uint8_t byte) {
  if (byte >= '0' && byte <= '9') return true;
  if (byte >= 'A' && byte <= 'Z') return true;
  switch (byte) {
    case ' ': case '$': case '%': case '*': case '+': case '-': case '.': case '/': case ':':
      return true;
    default:
      return false;
  }
}

// The double-byte codes of the kanji mode: 0x8140-0x9FFC and 0xE040-0xEBBF, so the second
// byte is bounded above only after the last first byte of each range.
bool IsKanjiPair(uint8_t first, uint8_t second) {
  if (second < 0x40) return false;
  if (first >= 0x81 && first <= 0x9E) return true;
  if (first == 0x9F) return second <= 0xFC;
  if (first >= 0xE0 && first <= 0xEA) return true;
  if (first == 0xEB) return second <= 0xBF;
  return false;
}

std::vector<QrSegment> ClassifyBytes(std::string_view text) {
  std::vector<QrSegment> segments;
  size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<uint8_t>(text[i]);
    QrMode mode;
    int taken = 1;
    if (i + 1 < text.size() && IsKanjiPair(byte, static_cast<uint8_t>(text[i + 1]))) {
      mode = QrMode::Kanji;
      taken = 2;
    } else if (byte >= '0' && byte <= '9') {
      mode = QrMode::Numeric;
    } else if (IsAlphanumeric(byte)) {
      mode = QrMode::Alphanumeric;
    } else {
      mode = QrMode::Byte;
    }
    if (!segments.empty() && segments.back().mode == mode) {
      segments.back().length += taken;
    } else {
      segments.push_back({mode, taken});
    }
    i += static_cast<size_t>(taken);
  }
  return segments;
}

class Passes {
 public:
  Passes(std::vector<QrSegment>& segments, int group) : s_(segments), group_(group) {}

  int Cost(QrMode mode, int length) const { return QrSegmentBits(mode, length, group_); }
  int Cost(const QrSegment& segment) const { return Cost(segment.mode, segment.length); }
  bool IsByte(size_t i) const { return i < s_.size() && s_[i].mode == QrMode::Byte; }
  void Erase(size_t from, size_t to) {
    s_.erase(s_.begin() + static_cast<std::ptrdiff_t>(from), s_.begin() + static_cast<std::ptrdiff_t>(to));
  }

  // Numeric and alphanumeric neighbours: one alphanumeric segment, or one of them given to
  // a neighbouring 8-bit segment, whichever the costs favour.
  void JoinNumericAndAlphanumeric() {
    size_t i = 0;
    while (i + 1 < s_.size()) {
      QrSegment a = s_[i];
      QrSegment b = s_[i + 1];
      bool pair = (a.mode == QrMode::Numeric && b.mode == QrMode::Alphanumeric) ||
                  (a.mode == QrMode::Alphanumeric && b.mode == QrMode::Numeric);
      int joined = Cost(QrMode::Alphanumeric, a.length + b.length);
      if (!pair || joined >= Cost(a) + Cost(b)) {
        ++i;
        continue;
      }
      int front = -1;
      if (i > 0 && IsByte(i - 1)) {
        int before = s_[i - 1].length;
        int cost = Cost(QrMode::Byte, before + a.length) + Cost(b);
        if (cost <= joined + Cost(QrMode::Byte, before)) front = cost;
      }
      int behind = -1;
      if (IsByte(i + 2)) {
        int after = s_[i + 2].length;
        int cost = Cost(a) + Cost(QrMode::Byte, b.length + after);
        if (cost <= joined + Cost(QrMode::Byte, after)) behind = cost;
      }
      if (behind >= 0 && (front < 0 || behind <= front)) {
        s_[i + 1] = {QrMode::Byte, b.length + s_[i + 2].length};
        Erase(i + 2, i + 3);
      } else if (front >= 0) {
        s_[i - 1].length += a.length;
        Erase(i, i + 1);
      } else {
        s_[i] = {QrMode::Alphanumeric, a.length + b.length};
        Erase(i + 1, i + 2);
        if (i + 1 < s_.size() && s_[i + 1].mode == QrMode::Alphanumeric) {
          s_[i].length += s_[i + 1].length;
          Erase(i + 1, i + 2);
        }
        if (i > 0 && s_[i - 1].mode == QrMode::Alphanumeric) {
          s_[i - 1].length += s_[i].length;
          Erase(i, i + 1);
        }
      }
      // The same position is looked at again.
    }
  }

  // Neighbours that cost less as one 8-bit segment, counting the headers of adjoining 8-bit
  // segments that the merge saves.
  void MergeIntoBytes() {
    int header = 4 + QrCountBits(QrMode::Byte, group_);
    size_t i = 0;
    while (i + 1 < s_.size()) {
      bool before = i > 0 && IsByte(i - 1);
      bool after = IsByte(i + 2);
      int merged = Cost(QrMode::Byte, s_[i].length + s_[i + 1].length);
      if (before) merged -= header;
      if (after) merged -= header;
      if (merged >= Cost(s_[i]) + Cost(s_[i + 1])) {
        ++i;
        continue;
      }
      size_t first = before ? i - 1 : i;
      size_t end = after ? i + 3 : i + 2;
      int length = 0;
      for (size_t k = first; k < end; ++k) length += s_[k].length;
      s_[first] = {QrMode::Byte, length};
      Erase(first + 1, end);
      i = first > 0 ? first - 1 : 0;
    }
  }

 private:
  std::vector<QrSegment>& s_;
  int group_;
};

}  // namespace

int QrSegmentBits(QrMode mode, int length, int group) {
  int data = 0;
  switch (mode) {
    case QrMode::Numeric:
      data = 10 * (length / 3) + (length % 3 == 1 ? 4 : length % 3 == 2 ? 7 : 0);
      break;
    case QrMode::Alphanumeric:
      data = 11 * (length / 2) + 6 * (length % 2);
      break;
    case QrMode::Byte:
      data = 8 * length;
      break;
    case QrMode::Kanji:
      data = 13 * (length / 2);
      break;
  }
  return 4 + QrCountBits(mode, group) + data;
}

std::vector<QrSegment> SegmentQrText(std::string_view text, int group) {
  std::vector<QrSegment> segments = ClassifyBytes(text);
  Passes passes(segments, group);
  passes.JoinNumericAndAlphanumeric();
  passes.MergeIntoBytes();
  return segments;
}
