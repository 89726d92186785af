/*
 * Packs each three bytes into a 24-bit group and writes it as four 6-bit characters, into a string
 * filled with "=" beforehand, so a short tail only overwrites the places that carry data.
 */
#include "common/Base64.h"

std::string Base64Encode(std::span<const uint8_t> bytes) {
  static constexpr char ALPHABET[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // Uploads encode whole movies: written through a pointer into a string sized once.
  std::string out((bytes.size() + 2) / 3 * 4, '=');
  const uint8_t* in = bytes.data();
  char* to = out.data();
  size_t whole = bytes.size() / 3 * 3;
  for (size_t i = 0; i < whole; i += 3, to += 4) {
    uint32_t group = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
    to[0] = ALPHABET[group >> 18];
    to[1] = ALPHABET[(group >> 12) & 0x3F];
    to[2] = ALPHABET[(group >> 6) & 0x3F];
    to[3] = ALPHABET[group & 0x3F];
  }
  size_t rest = bytes.size() - whole;
  if (rest > 0) {
    // The missing bytes count as zero bits: the single byte 0x4D makes the group 0x4D0000, whose
    // indexes 19 and 16 give "TQ==".
    uint32_t group = (uint32_t{in[whole]} << 16) | (rest == 2 ? uint32_t{in[whole + 1]} << 8 : 0);
    to[0] = ALPHABET[group >> 18];
    to[1] = ALPHABET[(group >> 12) & 0x3F];
    if (rest == 2) to[2] = ALPHABET[(group >> 6) & 0x3F];
  }
  return out;
}
