/*
 * Joins the driver's handle and the ring in one playback sequence: QueryFormat, Open, PrimeRing
 * and Restart begin it, Requeue keeps buffers circulating, and Reset comes before Close. open_
 * gates the handle, so calls that use it on an unopened device fail or do nothing. CopyToRing
 * writes straight into memory the device already has queued, which is why the data must be placed
 * ahead of Position.
 */
#include "tonesmith/WaveOutDevice.h"

#include <algorithm>
#include <cstring>

#include "tonesmith/PlaybackMessages.h"

using platform::WaveOutResult;

CWaveOutDevice::CWaveOutDevice(int deviceId, const platform::WaveOutFormat& format,
                               uint32_t bufferBytes, uint32_t bufferCount,
                               platform::WaveOutDriver& driver)
    : driver_(driver), deviceId_(deviceId), format_(format), ring_(bufferBytes, bufferCount) {}

uint32_t CWaveOutDevice::FramesPerBuffer() const {
  // A block size of 0 counts as 1, avoiding a division by zero; 4096 bytes of 2-byte frames give
  // 2048.
  uint32_t blockAlign = std::max<uint32_t>(1, format_.block_align);
  return std::max<uint32_t>(1, ring_.BufferBytes() / blockAlign);
}

bool CWaveOutDevice::QueryFormat() {
  if (driver_.QueryFormat(deviceId_, format_) == WaveOutResult::Ok) return true;
  ShowPlaybackMessage(PLAYBACK_NO_DEVICE);
  return false;
}

bool CWaveOutDevice::Open(platform::WaveOutDoneCallback onDone) {
  if (open_) {
    ShowPlaybackMessage(PLAYBACK_ALREADY_OPEN);
    return false;
  }
  // Close leaves the old handle in place; it is released only here or with the object.
  handle_.reset();
  if (driver_.Open(deviceId_, format_, std::move(onDone), handle_) != WaveOutResult::Ok) {
    ShowPlaybackMessage(PLAYBACK_OPEN_FAILED);
    return false;
  }
  open_ = true;
  return true;
}

bool CWaveOutDevice::PrimeRing() {
  if (!open_ || !ring_.Ok()) return false;
  ring_.ClearSamples();
  // Paused before queueing so that nothing plays until Restart, when the whole ring is waiting.
  handle_->Pause();
  for (uint32_t i = 0; i < ring_.BufferCount(); ++i) {
    platform::WaveOutBuffer& header = ring_.Header(i);
    header.data = ring_.Samples(i);
    header.length = ring_.BufferBytes();
    header.user = 0;
    header.flags = 0;
    header.loops = 0;
    if (!PrepareAndWrite(header, PLAYBACK_PRIME_PREPARE_FAILED)) return false;
  }
  return true;
}

bool CWaveOutDevice::Restart() { return open_ && handle_->Restart() == WaveOutResult::Ok; }

bool CWaveOutDevice::Requeue(platform::WaveOutBuffer& header) {
  if (!open_) return false;
  if (handle_->Unprepare(header) != WaveOutResult::Ok) {
    ShowPlaybackMessage(PLAYBACK_UNPREPARE_FAILED);
    return false;
  }
  // The buffer starts its next round without the old WHDR_DONE, which Reset tests.
  header.flags = 0;
  return PrepareAndWrite(header, PLAYBACK_REQUEUE_PREPARE_FAILED);
}

bool CWaveOutDevice::PrepareAndWrite(platform::WaveOutBuffer& header,
                                     PlaybackMessage prepareFailed) {
  if (handle_->Prepare(header) != WaveOutResult::Ok) {
    ShowPlaybackMessage(prepareFailed);
    return false;
  }
  if (handle_->Write(header) != WaveOutResult::Ok) {
    ShowPlaybackMessage(PLAYBACK_WRITE_FAILED);
    return false;
  }
  return true;
}

void CWaveOutDevice::Reset() {
  if (!open_) return;
  handle_->Reset();
  if (!ring_.Ok()) return;
  for (uint32_t i = 0; i < ring_.BufferCount(); ++i) {
    platform::WaveOutBuffer& header = ring_.Header(i);
    uint32_t flags = header.flags;
    if ((flags & platform::WHDR_PREPARED) && (flags & platform::WHDR_DONE)) {
      handle_->Unprepare(header);
    }
  }
}

bool CWaveOutDevice::Close() {
  if (!open_) return true;
  if (handle_->Close() != WaveOutResult::Ok) {
    ShowPlaybackMessage(PLAYBACK_CLOSE_FAILED);
    return false;
  }
  // A failed close leaves open_ set, so Close can be tried again and Open is refused meanwhile.
  open_ = false;
  return true;
}

bool CWaveOutDevice::Position(uint64_t& samples) {
  return open_ && handle_->GetPosition(samples) == WaveOutResult::Ok;
}

void CWaveOutDevice::CopyToRing(const RingPosition& at, const uint8_t* source, uint32_t frames) {
  if (!ring_.Ok()) return;
  const uint32_t framesPerBuffer = FramesPerBuffer();
  // A larger request would wrap round and overwrite frames copied earlier in the same call.
  frames = std::min(frames, framesPerBuffer * ring_.BufferCount());
  uint32_t index = at.BufferIndex();
  uint32_t offset = at.Offset();
  while (frames > 0) {
    // With 2048 frames per buffer, 100 frames at offset 2000 split into 48 here and 52 at the
    // start of the next buffer.
    uint32_t part = std::min(frames, framesPerBuffer - offset);
    size_t bytes = size_t{part} * format_.block_align;
    std::memcpy(ring_.Samples(index) + size_t{offset} * format_.block_align, source, bytes);
    source += bytes;
    frames -= part;
    offset = 0;
    index = (index + 1) % ring_.BufferCount();
  }
}
