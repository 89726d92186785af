#pragma once
// Reads SWF bit fields, most significant bit first, as the format packs its records. Reading
// past the end gives zero bits and marks the reader as overrun.

#include <cstddef>
#include <cstdint>
#include <span>

namespace testing_support {

class SwfBitReader {
 public:
  explicit SwfBitReader(std::span<const uint8_t> bytes, size_t byteOffset = 0)
      : bytes_(bytes), bit_(byteOffset * 8) {}

  uint32_t Unsigned(int bits) {
    uint32_t value = 0;
    for (int i = 0; i < bits; ++i, ++bit_) {
      uint32_t b = 0;
      if (bit_ / 8 < bytes_.size()) {
        b = (bytes_[bit_ / 8] >> (7 - bit_ % 8)) & 1;
      } else {
        overrun_ = true;
      }
      value = value << 1 | b;
    }
    return value;
  }
  int32_t Signed(int bits) {
    if (bits == 0) return 0;
    uint32_t value = Unsigned(bits);
    if (value >> (bits - 1)) return int32_t(int64_t(value) - (int64_t(1) << bits));
    return int32_t(value);
  }
  // 16.16 fixed point.
  double Fixed(int bits) { return Signed(bits) / 65536.0; }

  size_t BytePosition() const { return (bit_ + 7) / 8; }
  void Align() { bit_ = BytePosition() * 8; }
  bool Overrun() const { return overrun_; }

 private:
  std::span<const uint8_t> bytes_;
  size_t bit_;
  bool overrun_ = false;
};

}  // namespace testing_support
