#pragma once
// Reads the bit fields of SWF records, most significant bit first, from a tag body that came
// from outside. A read past the end gives zeros and leaves the reader failed, so a caller
// reads a whole record and tests once.

#include <algorithm>
#include <cstdint>
#include <span>

class SwfBitReader {
 public:
  explicit SwfBitReader(std::span<const uint8_t> data) : data_(data) {}

  uint32_t Bits(int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
      value = value << 1 | Bit();
    }
    return value;
  }
  int32_t SignedBits(int count) {
    if (count <= 0) return 0;
    uint32_t value = Bits(count);
    if (count < 32 && (value >> (count - 1)) != 0) value |= ~uint32_t{0} << count;
    return static_cast<int32_t>(value);
  }
  // Records start on a byte boundary.
  void Align() { bit_ = (bit_ + 7) / 8 * 8; }

  uint8_t U8() { return static_cast<uint8_t>(Bytes(1)); }
  uint16_t U16() { return static_cast<uint16_t>(Bytes(2)); }
  uint32_t U32() { return Bytes(4); }
  int16_t S16() { return static_cast<int16_t>(U16()); }
  // A NUL-terminated string: its bytes without the NUL.
  std::span<const uint8_t> String() {
    Align();
    size_t start = bit_ / 8;
    size_t end = start;
    while (end < data_.size() && data_[end] != 0) ++end;
    if (end >= data_.size()) {
      ok_ = false;
      bit_ = data_.size() * 8;
      return {};
    }
    bit_ = (end + 1) * 8;
    return data_.subspan(start, end - start);
  }
  // The rest of the data from the next byte boundary.
  std::span<const uint8_t> Rest() {
    Align();
    size_t start = std::min(bit_ / 8, data_.size());
    bit_ = data_.size() * 8;
    return data_.subspan(start);
  }
  void SkipBytes(size_t count) {
    Align();
    if (count > data_.size() - std::min(bit_ / 8, data_.size())) {
      ok_ = false;
      bit_ = data_.size() * 8;
      return;
    }
    bit_ += count * 8;
  }

  bool Ok() const { return ok_; }
  size_t BytePosition() const { return (bit_ + 7) / 8; }

 private:
  uint32_t Bit() {
    if (bit_ / 8 >= data_.size()) {
      ok_ = false;
      return 0;
    }
    uint32_t value = (data_[bit_ / 8] >> (7 - bit_ % 8)) & 1;
    ++bit_;
    return value;
  }
  // Little-endian whole bytes from the next byte boundary.
  uint32_t Bytes(int count) {
    Align();
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value |= Bits(8) << (8 * i);
    return value;
  }

  std::span<const uint8_t> data_;
  size_t bit_ = 0;
  bool ok_ = true;
};
