#pragma once
// What the devices of both back ends share: one lock over the buffer queue, the closed
// state and the finished buffers whose notices are still to be sent, and the sending of
// those notices (always without the lock, so that a callback may take its own).

#include <mutex>
#include <vector>

#include "platform/audio/WaveOut.h"
#include "platform/audio/WaveOutQueue.h"

namespace platform {

class QueuedWaveOut : public WaveOut {
 public:
  WaveOutResult Prepare(WaveOutBuffer& buffer) final;
  WaveOutResult Unprepare(WaveOutBuffer& buffer) final;

 protected:
  QueuedWaveOut(const WaveOutFormat& format, WaveOutDoneCallback onDone);

  // Sends the notices of buffers in order on the calling thread; call without the lock.
  void Notify(const std::vector<WaveOutBuffer*>& buffers) const;

  const WaveOutFormat format_;
  std::mutex mutex_;  // guards the members below
  WaveOutQueue queue_;
  std::vector<WaveOutBuffer*> done_;  // finished, notice not yet sent
  bool closed_ = false;

 private:
  const WaveOutDoneCallback onDone_;
};

}  // namespace platform
