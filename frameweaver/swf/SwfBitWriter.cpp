/*
 * Packs numbers bit by bit into bytes, opening a new byte whenever the last one is full.
 */
#include "frameweaver/swf/SwfBitWriter.h"

#include "frameweaver/swf/SwfMessages.h"

// For 5 the halvings are 2, 1, 0, so the result is 4: three digits and a sign bit.
int SwfBitWidth(int64_t value) {
  int halvings = 0;
  while (value != 0) {
    value /= 2;
    ++halvings;
  }
  return halvings + 1;
}

void SwfBitWriter::Unsigned(int64_t value, int bits) {
  if (value < 0) {
    ShowSwfBuilderError(SWF_ERROR_GENERAL);
    value = 0;
  }
  PutBits(static_cast<uint64_t>(value), bits);
}

void SwfBitWriter::Signed(int64_t value, int bits) { PutBits(static_cast<uint64_t>(value), bits); }

void SwfBitWriter::PutBits(uint64_t value, int bits) {
  for (int bit = bits - 1; bit >= 0; --bit) {
    if (used_ == 8) {
      bytes_.push_back(0);
      used_ = 0;
    }
    if ((value >> bit) & 1) bytes_.back() |= static_cast<uint8_t>(0x80 >> used_);
    ++used_;
  }
}

std::vector<uint8_t> SwfBitWriter::Finish() {
  // Marks the last byte as full, so a later bit opens a new one.
  used_ = 8;
  return std::move(bytes_);
}
