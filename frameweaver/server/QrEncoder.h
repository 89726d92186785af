#pragma once
// QR Code Model 2 (ISO/IEC 18004), versions 1 to 40, levels L, M, Q and H, with the
// program's own segmentation of the text into numeric, alphanumeric, 8-bit and Shift-JIS
// kanji segments. One object holds one encoding; Encode may be called again to reuse it.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

enum QrLevel { QR_LEVEL_L = 0, QR_LEVEL_M = 1, QR_LEVEL_Q = 2, QR_LEVEL_H = 3 };

enum class QrMode { Numeric, Alphanumeric, Byte, Kanji };

struct QrSegment {
  QrMode mode;
  int length;  // bytes of the text (a kanji takes two)
};

constexpr int QR_MIN_VERSION = 1;
constexpr int QR_MAX_VERSION = 40;
constexpr int QR_MAX_SIZE = 4 * QR_MAX_VERSION + 17;
constexpr int QR_MAX_SEGMENTS = 2956;
constexpr int QR_MAX_BITS = 23648;  // the data capacity of version 40-L

class QrEncoder {
 public:
  QrEncoder();

  // Encodes text[0 .. length) (length <= 0: up to the terminating zero).
  //   level    QR_LEVEL_L .. QR_LEVEL_H
  //   version  1 .. 40, or 0 for the smallest that fits
  //   allowLarger  a requested version too small for the text is replaced by the one needed
  //   mask     0 .. 7, or -1 to let the penalty choose
  // False for an empty text, a text that does not fit version 40 at the level, or a
  // version smaller than needed without allowLarger; the object then holds no symbol.
  bool Encode(int level, int version, bool allowLarger, int mask, const char* text, int length);

  int Level() const { return level_; }
  int Version() const { return version_; }
  int Mask() const { return mask_; }
  // Modules per side (4 x version + 17); 0 when there is no symbol.
  int Size() const { return size_; }
  // Column x, row y, both 0 .. Size() - 1.
  bool IsDark(int x, int y) const { return modules_[static_cast<size_t>(y * size_ + x)] != 0; }

  const std::vector<QrSegment>& Segments() const { return segments_; }
  // Bits written for the segments, before the terminator and padding.
  int BitCount() const { return bitCount_; }
  // The penalty of each mask as tried while choosing; zero when the mask was given.
  const std::array<int, 8>& MaskPenalties() const { return penalties_; }

 private:
  bool WriteSegments(const char* text, int group);
  bool AppendBits(uint32_t value, int count);
  void CompleteData(int dataCodewords);
  void AddErrorCorrection();
  void DrawFunctionPatterns();
  void DrawFinder(int cx, int cy);
  void DrawAlignment(int cx, int cy);
  void DrawFormatBits(int mask);
  void DrawVersionBits();
  void PlaceCodewords();
  void SetFunction(int x, int y, bool dark);

  int level_ = 0;
  int version_ = 0;
  int mask_ = -1;
  int size_ = 0;
  std::vector<QrSegment> segments_;
  std::vector<uint8_t> bits_;      // the bit stream, QR_MAX_BITS / 8 bytes
  int bitCount_ = 0;
  std::vector<uint8_t> data_;      // data codewords, then (interleaved) all codewords
  std::vector<uint8_t> codewords_;
  std::vector<uint8_t> modules_;   // 1 = dark, row by row
  std::vector<uint8_t> function_;  // 1 = part of a function pattern
  std::array<int, 8> penalties_{};
};

// The segments of a text for one version group (0: versions 1-9, 1: 10-26, 2: 27-40),
// after both merge passes.
std::vector<QrSegment> SegmentQrText(std::string_view text, int group);

// Bits a segment takes in a version group: mode indicator, count and data.
int QrSegmentBits(QrMode mode, int length, int group);

// Data codewords of a version at a level.
int QrDataCodewords(int version, int level);

// The penalty of a finished symbol (size x size modules, 1 = dark, row by row): runs of five
// or more, 2 x 2 blocks, finder-like patterns and the balance of dark and light.
int QrSymbolPenalty(const uint8_t* modules, int size);
