#pragma once
// Bit fields of SWF records: most significant bit first, each record padded with zero bits
// to a whole byte.

#include <cstdint>
#include <vector>

// Bits a signed field needs for v: the number of halvings (toward zero) that bring v to 0,
// plus one. SwfBitWidth(0) is 1; SwfBitWidth(-v) equals SwfBitWidth(v).
int SwfBitWidth(int64_t value);

class SwfBitWriter {
 public:
  // A negative value for an unsigned field shows "CSwfBuilder::Error" and writes 0.
  void Unsigned(int64_t value, int bits);
  // Two's complement in the given width.
  void Signed(int64_t value, int bits);
  void Flag(bool set) { PutBits(set ? 1 : 0, 1); }

  // Pads the record to a whole byte and hands its bytes over.
  std::vector<uint8_t> Finish();

 private:
  void PutBits(uint64_t value, int bits);

  std::vector<uint8_t> bytes_;
  int used_ = 8;  // bits taken in the last byte
};
