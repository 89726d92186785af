#pragma once
// Reads fields of a file image that came from outside. Every read is checked against what
// remains; a read past the end fails and leaves the reader failed, so a caller can read a
// whole record and test once.

#include <cstdint>
#include <span>

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}

  uint8_t U8() { return static_cast<uint8_t>(Get(1, false)); }
  uint16_t LE16() { return static_cast<uint16_t>(Get(2, false)); }
  uint32_t LE32() { return Get(4, false); }
  int32_t LE32Signed() { return static_cast<int32_t>(Get(4, false)); }
  uint16_t BE16() { return static_cast<uint16_t>(Get(2, true)); }
  uint32_t BE32() { return Get(4, true); }

  // The next count bytes, or an empty span (and failure) when fewer remain.
  std::span<const uint8_t> Bytes(uint64_t count) {
    if (!Has(count)) return {};
    auto part = data_.subspan(position_, static_cast<size_t>(count));
    position_ += static_cast<size_t>(count);
    return part;
  }
  bool Skip(uint64_t count) {
    if (!Has(count)) return false;
    position_ += static_cast<size_t>(count);
    return true;
  }

  bool Ok() const { return ok_; }
  size_t Position() const { return position_; }
  size_t Remaining() const { return data_.size() - position_; }
  bool AtEnd() const { return position_ == data_.size(); }

 private:
  bool Has(uint64_t count) {
    if (ok_ && count <= Remaining()) return true;
    ok_ = false;
    return false;
  }
  uint32_t Get(int width, bool bigEndian) {
    if (!Has(static_cast<uint64_t>(width))) return 0;
    uint32_t value = 0;
    for (int i = 0; i < width; ++i) {
      int shift = 8 * (bigEndian ? width - 1 - i : i);
      value |= static_cast<uint32_t>(data_[position_ + static_cast<size_t>(i)]) << shift;
    }
    position_ += static_cast<size_t>(width);
    return value;
  }

  std::span<const uint8_t> data_;
  size_t position_ = 0;
  bool ok_ = true;
};
