/*
 * Builds and takes apart integers by shifting single bytes, so neither the host's byte order nor
 * the alignment of the pointer matters; the reading functions check no length, so the caller must
 * make sure that 2 or 4 bytes are there.
 */
#pragma once
// Little-endian fields of RIFF records, appended to a byte vector or read from one.

#include <cstdint>
#include <vector>

namespace platform::riff {

inline void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void Put64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Get32(const uint8_t* p) {
  // Each byte is widened before its shift, as a plain uint8_t would become a signed int and a high
  // p[3] would reach its sign bit.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace platform::riff
