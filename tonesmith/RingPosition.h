#pragma once
// A frame position in the player's ring of device buffers: the absolute frame and, from it,
// which buffer of the ring it falls in and where inside that buffer.

#include <cstdint>

class RingPosition {
 public:
  // framesPerBuffer and bufferCount are at least 1.
  RingPosition(uint32_t framesPerBuffer, uint32_t bufferCount, uint64_t frame = 0)
      : framesPerBuffer_(framesPerBuffer), bufferCount_(bufferCount), frame_(frame) {}

  uint64_t Frame() const { return frame_; }
  void SetFrame(uint64_t frame) { frame_ = frame; }
  // (frame / frames per buffer) modulo buffer count.
  uint32_t BufferIndex() const;
  // frame modulo frames per buffer.
  uint32_t Offset() const;

  // Frames from here forward around the ring to later: the difference of the offsets within
  // one buffer, otherwise the rest of this buffer, the whole buffers passed and later's
  // offset, going at most buffer count - 1 buffers on. 0 where later cannot be reached so
  // (in this buffer but behind this position).
  uint32_t DistanceTo(const RingPosition& later) const;

 private:
  uint32_t framesPerBuffer_;
  uint32_t bufferCount_;
  uint64_t frame_;
};
