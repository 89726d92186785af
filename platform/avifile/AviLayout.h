#pragma once
// How AviWriter lays out its files; shared by the writer and by reopening a file it made.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/avifile/AviTypes.h"
#include "platform/avifile/AviWriter.h"

namespace platform::avi_layout {

constexpr uint32_t NOT_KEYFRAME_BIT = 0x80000000u;
constexpr size_t MAX_FORMAT_BYTES = 1024;
constexpr size_t MAX_PARTS = 256;
constexpr size_t SUPER_INDEX_BYTES = 24 + 16 * MAX_PARTS;
constexpr size_t DMLH_BYTES = 248;
// Room kept in front of the movie data for the header list, which can only be written once
// every stream is known; the rest of it stays a JUNK chunk.
constexpr uint64_t HEADER_SPACE = 12 + 64 +
                                  AviWriter::MAX_STREAMS * (12 + 64 + 8 + MAX_FORMAT_BYTES + 8 + SUPER_INDEX_BYTES) +
                                  12 + 8 + DMLH_BYTES + 8;

// "00db", "01wb": the stream number in two digits, then the kind of data.
inline uint32_t ChunkIdOf(int stream, uint32_t fccType) {
  const char* kind = fccType == STREAM_AUDIO ? "wb" : fccType == STREAM_VIDEO ? "db" : "dc";
  char id[4] = {static_cast<char>('0' + stream / 10), static_cast<char>('0' + stream % 10), kind[0], kind[1]};
  return FourCC(std::string_view(id, 4));
}

}  // namespace platform::avi_layout
