#include "common/WaveChunkRules.h"

#include <algorithm>

#include "common/ByteReader.h"

namespace {

// The fields of WAVEFORMATEXTENSIBLE after the 16 bytes of a PCM format block.
constexpr uint16_t EXTENSIBLE_EXTRA_SIZE = 22;
constexpr size_t EXTENSIBLE_PAYLOAD_SIZE = 40;
// The GUID bytes that follow the 16-bit tag of a tag GUID (xxxx0000-0000-0010-8000-
// 00AA00389B71), as they are stored.
constexpr uint8_t TAG_GUID_TAIL[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                       0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

}  // namespace

uint16_t SampleFormatTag(std::span<const uint8_t> fmtPayload) {
  ByteReader fields(fmtPayload);
  const uint16_t tag = fields.LE16();
  if (tag != WAVE_FORMAT_EXTENSIBLE || fmtPayload.size() < EXTENSIBLE_PAYLOAD_SIZE) return tag;
  fields.Skip(14);                     // channels .. bits per sample
  const uint16_t extraSize = fields.LE16();  // cbSize
  fields.Skip(6);                      // valid bits, channel mask
  const uint16_t subFormat = fields.LE16();
  auto tail = fields.Bytes(sizeof TAG_GUID_TAIL);
  if (!fields.Ok() || extraSize < EXTENSIBLE_EXTRA_SIZE ||
      !std::equal(tail.begin(), tail.end(), std::begin(TAG_GUID_TAIL))) {
    return tag;
  }
  return subFormat;
}

bool IsCompanded(uint16_t formatTag) {
  return formatTag == WAVE_FORMAT_ALAW || formatTag == WAVE_FORMAT_MULAW;
}

uint64_t DataChunkLength(uint32_t declaredSize, uint64_t payloadOffset, uint64_t fileSize,
                         uint32_t riffSize, uint16_t blockAlign) {
  const uint64_t remaining = payloadOffset < fileSize ? fileSize - payloadOffset : 0;
  const uint64_t riffEnd = uint64_t{riffSize} + 8;
  const bool riffCoversMore = riffEnd > payloadOffset && riffEnd <= fileSize;
  const bool runsToEnd = declaredSize == WAVE_SIZE_UNKNOWN || declaredSize > remaining ||
                         (declaredSize == 0 && !riffCoversMore);
  if (!runsToEnd) return declaredSize;
  return blockAlign == 0 ? remaining : remaining - remaining % blockAlign;
}
