#pragma once
// What an AVI stream is described by: its header as the file keeps it (strh), sample flags,
// and four-character codes.

#include <cstdint>
#include <cstddef>
#include <string_view>
#include <vector>

namespace platform {

constexpr uint32_t FourCC(std::string_view code) {
  return static_cast<uint32_t>(static_cast<uint8_t>(code[0])) |
         (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(code[3])) << 24);
}

constexpr uint32_t AVIIF_KEYFRAME = 0x10;
constexpr uint32_t STREAM_VIDEO = FourCC("vids");
constexpr uint32_t STREAM_AUDIO = FourCC("auds");

// The 56-byte stream header; the file interface's stream information carries the same
// fields (plus a name, which AVI files of ours leave empty).
struct AviStreamHeader {
  uint32_t fccType = 0;
  uint32_t fccHandler = 0;
  uint32_t flags = 0;
  uint16_t priority = 0;
  uint16_t language = 0;
  uint32_t initialFrames = 0;
  uint32_t scale = 1;
  uint32_t rate = 1;
  uint32_t start = 0;
  uint32_t length = 0;
  uint32_t suggestedBufferSize = 0;
  int32_t quality = -1;
  uint32_t sampleSize = 0;
  int16_t frameLeft = 0;
  int16_t frameTop = 0;
  int16_t frameRight = 0;
  int16_t frameBottom = 0;
};

// The 56 bytes of a "strh" chunk, and back (at least 48 bytes; the frame rectangle is
// optional on reading).
void AppendStreamHeader(std::vector<uint8_t>& out, const AviStreamHeader& header);
AviStreamHeader ParseStreamHeader(const uint8_t* bytes, size_t size);

}  // namespace platform
