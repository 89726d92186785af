/*
 * Derives ring buffer, offset and forward distance from an absolute frame count.
 */
#include "tonesmith/RingPosition.h"

uint32_t RingPosition::BufferIndex() const {
  return static_cast<uint32_t>((frame_ / framesPerBuffer_) % bufferCount_);
}

uint32_t RingPosition::Offset() const { return static_cast<uint32_t>(frame_ % framesPerBuffer_); }

// With 4 buffers of 100 frames, from frame 350 to 520: 50 frames finish buffer 3, buffer 0 adds
// 100 and the offset 20, giving 170.
uint32_t RingPosition::DistanceTo(const RingPosition& later) const {
  const uint32_t index = BufferIndex();
  const uint32_t offset = Offset();
  if (later.BufferIndex() == index && later.Offset() >= offset) return later.Offset() - offset;
  uint32_t distance = framesPerBuffer_ - offset;
  for (uint32_t step = 1; step < bufferCount_; ++step) {
    if ((index + step) % bufferCount_ == later.BufferIndex()) return distance + later.Offset();
    distance += framesPerBuffer_;
  }
  return 0;
}
