#pragma once
// Builds a file image in memory with the byte order written out at each field.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

class ByteWriter {
 public:
  void U8(uint8_t value) { bytes_.push_back(value); }
  void LE16(uint16_t value) { Put(value, 2, false); }
  void LE32(uint32_t value) { Put(value, 4, false); }
  void BE16(uint16_t value) { Put(value, 2, true); }
  void BE32(uint32_t value) { Put(value, 4, true); }
  void Bytes(std::span<const uint8_t> data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }
  void Text(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
  void Zeros(size_t count) { bytes_.insert(bytes_.end(), count, 0); }

  // For sizes known only after the fields that follow them.
  void PatchLE32(size_t at, uint32_t value) { Patch(at, value, 4, false); }
  void PatchBE32(size_t at, uint32_t value) { Patch(at, value, 4, true); }

  size_t Size() const { return bytes_.size(); }
  const std::vector<uint8_t>& Data() const { return bytes_; }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  // Byte by byte: growing by resize and then patching makes GCC 12's optimiser see a write
  // past the old end (a false -Warray-bounds in release builds).
  void Put(uint32_t value, int width, bool bigEndian) {
    for (int i = 0; i < width; ++i) bytes_.push_back(ByteOf(value, i, width, bigEndian));
  }
  void Patch(size_t at, uint32_t value, int width, bool bigEndian) {
    for (int i = 0; i < width; ++i) bytes_[at + static_cast<size_t>(i)] = ByteOf(value, i, width, bigEndian);
  }
  // Byte i of the field as it lies in the file.
  static uint8_t ByteOf(uint32_t value, int i, int width, bool bigEndian) {
    return static_cast<uint8_t>(value >> (8 * (bigEndian ? width - 1 - i : i)));
  }

  std::vector<uint8_t> bytes_;
};
