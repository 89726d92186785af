#include "common/Base64.h"

std::string Base64Encode(std::span<const uint8_t> bytes) {
  static constexpr char ALPHABET[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) out += ALPHABET[(group >> shift) & 0x3F];
  }
  size_t rest = bytes.size() - i;
  if (rest > 0) {
    uint32_t group = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
    out += ALPHABET[(group >> 18) & 0x3F];
    out += ALPHABET[(group >> 12) & 0x3F];
    out += rest == 2 ? ALPHABET[(group >> 6) & 0x3F] : '=';
    out += '=';
  }
  return out;
}
