/*
 * Converts an AviStreamHeader to the 56 bytes of a strh body and back. AppendStreamHeader sets the
 * layout by the order and width of its writes, and ParseStreamHeader reads the same fields at
 * fixed offsets, so a change to one has to be matched in the other.
 */
#include "platform/avifile/AviTypes.h"

#include "platform/avifile/RiffBytes.h"

namespace platform {

void AppendStreamHeader(std::vector<uint8_t>& out, const AviStreamHeader& h) {
  riff::Put32(out, h.fccType);
  riff::Put32(out, h.fccHandler);
  riff::Put32(out, h.flags);
  riff::Put16(out, h.priority);
  riff::Put16(out, h.language);
  riff::Put32(out, h.initialFrames);
  riff::Put32(out, h.scale);
  riff::Put32(out, h.rate);
  riff::Put32(out, h.start);
  riff::Put32(out, h.length);
  riff::Put32(out, h.suggestedBufferSize);
  riff::Put32(out, static_cast<uint32_t>(h.quality));
  riff::Put32(out, h.sampleSize);
  riff::Put16(out, static_cast<uint16_t>(h.frameLeft));
  riff::Put16(out, static_cast<uint16_t>(h.frameTop));
  riff::Put16(out, static_cast<uint16_t>(h.frameRight));
  riff::Put16(out, static_cast<uint16_t>(h.frameBottom));
}

// Reads the first 48 bytes unchecked, so callers test the size before: AviReader asks for 48,
// AviWriter::ReadBack for 56.
AviStreamHeader ParseStreamHeader(const uint8_t* p, size_t size) {
  AviStreamHeader h;
  h.fccType = riff::Get32(p);
  h.fccHandler = riff::Get32(p + 4);
  h.flags = riff::Get32(p + 8);
  h.priority = riff::Get16(p + 12);
  h.language = riff::Get16(p + 14);
  h.initialFrames = riff::Get32(p + 16);
  h.scale = riff::Get32(p + 20);
  h.rate = riff::Get32(p + 24);
  h.start = riff::Get32(p + 28);
  h.length = riff::Get32(p + 32);
  h.suggestedBufferSize = riff::Get32(p + 36);
  h.quality = static_cast<int32_t>(riff::Get32(p + 40));
  h.sampleSize = riff::Get32(p + 44);
  // The rectangle takes bytes 48 to 55; with a shorter header it stays all zero.
  if (size >= 56) {
    h.frameLeft = static_cast<int16_t>(riff::Get16(p + 48));
    h.frameTop = static_cast<int16_t>(riff::Get16(p + 50));
    h.frameRight = static_cast<int16_t>(riff::Get16(p + 52));
    h.frameBottom = static_cast<int16_t>(riff::Get16(p + 54));
  }
  return h;
}

}  // namespace platform
