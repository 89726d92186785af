/*
 * Runs Prepare and Unprepare on the queue under the shared lock, refusing both once the device is
 * closed, and hands finished buffers to the callback.
 */
#include "platform/audio/QueuedWaveOut.h"

namespace platform {

QueuedWaveOut::QueuedWaveOut(const WaveOutFormat& format, WaveOutDoneCallback onDone)
    : format_(format), queue_(format.block_align), onDone_(std::move(onDone)) {
  done_.reserve(64);  // room enough that playing does not allocate
}

WaveOutResult QueuedWaveOut::Prepare(WaveOutBuffer& buffer) {
  std::lock_guard lock(mutex_);
  if (closed_) return WaveOutResult::NotOpen;
  return queue_.Prepare(buffer);
}

WaveOutResult QueuedWaveOut::Unprepare(WaveOutBuffer& buffer) {
  std::lock_guard lock(mutex_);
  if (closed_) return WaveOutResult::NotOpen;
  return queue_.Unprepare(buffer);
}

void QueuedWaveOut::Notify(const std::vector<WaveOutBuffer*>& buffers) const {
  // An empty std::function would throw when called, so without a callback the notices are dropped.
  if (!onDone_) return;
  for (WaveOutBuffer* buffer : buffers) onDone_(buffer);
}

}  // namespace platform
