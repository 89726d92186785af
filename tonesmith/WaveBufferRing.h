#pragma once
// The player's ring: buffer count device buffer headers and as many sample buffers of buffer
// bytes each, zero-filled, all in one block that belongs to the ring alone. When the memory
// cannot be had the message is shown and Ok() is false.

#include <cstdint>
#include <memory>

#include "platform/audio/WaveOut.h"

class CWaveBufferRing {
 public:
  CWaveBufferRing(uint32_t bufferBytes, uint32_t bufferCount);
  CWaveBufferRing(const CWaveBufferRing&) = delete;
  CWaveBufferRing& operator=(const CWaveBufferRing&) = delete;

  bool Ok() const { return ok_; }
  uint32_t BufferBytes() const { return bufferBytes_; }
  uint32_t BufferCount() const { return bufferCount_; }

  // index < BufferCount(); only when Ok().
  platform::WaveOutBuffer& Header(uint32_t index) { return headers_[index]; }
  uint8_t* Samples(uint32_t index) { return samples_.get() + size_t{index} * bufferBytes_; }
  void ClearSamples();

  // True when header is one of this ring's headers; header is not read.
  bool Contains(const platform::WaveOutBuffer* header) const;

 private:
  uint32_t bufferBytes_;
  uint32_t bufferCount_;
  std::unique_ptr<platform::WaveOutBuffer[]> headers_;
  std::unique_ptr<uint8_t[]> samples_;
  bool ok_ = false;
};
