/*
 * Allocates the ring's headers and zeroed sample memory up front, and tells whether a returned
 * header belongs to it.
 */
#include "tonesmith/WaveBufferRing.h"

#include <cstring>
#include <functional>
#include <new>

#include "tonesmith/PlaybackMessages.h"

CWaveBufferRing::CWaveBufferRing(uint32_t bufferBytes, uint32_t bufferCount)
    : bufferBytes_(bufferBytes), bufferCount_(bufferCount) {
  const size_t total = size_t{bufferBytes} * bufferCount;
  // A zero size or count skips both allocations, so the pointers stay null and the ring is not Ok.
  if (total > 0) {
    headers_.reset(new (std::nothrow) platform::WaveOutBuffer[bufferCount]);
    samples_.reset(new (std::nothrow) uint8_t[total]());
  }
  ok_ = headers_ != nullptr && samples_ != nullptr;
  if (!ok_) ShowPlaybackMessage(PLAYBACK_NO_MEMORY);
}

void CWaveBufferRing::ClearSamples() {
  if (ok_) std::memset(samples_.get(), 0, size_t{bufferBytes_} * bufferCount_);
}

bool CWaveBufferRing::Contains(const platform::WaveOutBuffer* header) const {
  if (!ok_) return false;
  // Headers of another ring may come by; compare addresses without reading them.
  std::less<const platform::WaveOutBuffer*> before;
  // The end is exclusive: with 8 buffers, indexes 0 to 7 match.
  return !before(header, headers_.get()) && before(header, headers_.get() + bufferCount_);
}
