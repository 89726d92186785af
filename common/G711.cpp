/*
 * Computes each 16-bit sample from the sign, exponent and mantissa bits of one byte, without a
 * table or state.
 */
#include "common/G711.h"

#include "common/WaveChunkRules.h"

int16_t ExpandALaw(uint8_t code) {
  int value = code ^ 0x55;  // even bits are sent inverted
  int exponent = (value >> 4) & 7;
  int mantissa = value & 15;
  // Code 0xAA becomes 0xFF: exponent 7, mantissa 15, (240 + 264) << 6 = 32256. Exponent 0 lacks
  // the leading bit.
  int magnitude = exponent == 0 ? (mantissa << 4) + 8 : ((mantissa << 4) + 0x108) << (exponent - 1);
  return static_cast<int16_t>((value & 0x80) ? magnitude : -magnitude);
}

int16_t ExpandMuLaw(uint8_t code) {
  int value = ~code & 0xFF;  // every bit is sent inverted
  int exponent = (value >> 4) & 7;
  int mantissa = value & 15;
  // Code 0x00 becomes 0xFF: ((120 + 132) << 7) - 132 = 32124, returned negative.
  int magnitude = (((mantissa << 3) + 0x84) << exponent) - 0x84;
  return static_cast<int16_t>((value & 0x80) ? -magnitude : magnitude);
}

int16_t ExpandCompanded(uint16_t formatTag, uint8_t code) {
  switch (formatTag) {
    case WAVE_FORMAT_ALAW: return ExpandALaw(code);
    case WAVE_FORMAT_MULAW: return ExpandMuLaw(code);
    default: return 0;
  }
}
