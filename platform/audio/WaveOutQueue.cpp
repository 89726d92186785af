#include "platform/audio/WaveOutQueue.h"

#include <algorithm>

namespace platform {

WaveOutResult WaveOutQueue::Prepare(WaveOutBuffer& buffer) const {
  if (buffer.data == nullptr || buffer.length == 0 || buffer.length % blockAlign_ != 0) {
    return WaveOutResult::InvalidBuffer;
  }
  if (buffer.flags.load() & WHDR_INQUEUE) return WaveOutResult::StillPlaying;
  buffer.flags.fetch_or(WHDR_PREPARED);
  return WaveOutResult::Ok;
}

WaveOutResult WaveOutQueue::Unprepare(WaveOutBuffer& buffer) const {
  if (buffer.flags.load() & WHDR_INQUEUE) return WaveOutResult::StillPlaying;
  buffer.flags.fetch_and(~uint32_t{WHDR_PREPARED});
  return WaveOutResult::Ok;
}

WaveOutResult WaveOutQueue::Write(WaveOutBuffer& buffer) {
  uint32_t flags = buffer.flags.load();
  if (!(flags & WHDR_PREPARED)) return WaveOutResult::Unprepared;
  if (flags & WHDR_INQUEUE) return WaveOutResult::InvalidBuffer;
  buffer.flags.store((flags & ~uint32_t{WHDR_DONE}) | WHDR_INQUEUE);
  queue_.push_back(&buffer);
  return WaveOutResult::Ok;
}

bool WaveOutQueue::Front(const uint8_t*& data, size_t& bytes) const {
  if (queue_.empty()) return false;
  const WaveOutBuffer& head = *queue_.front();
  data = head.data + headRead_;
  bytes = head.length - headRead_;
  return true;
}

void WaveOutQueue::Advance(size_t bytes, std::vector<WaveOutBuffer*>& done) {
  while (bytes > 0 && !queue_.empty()) {
    WaveOutBuffer* head = queue_.front();
    size_t step = std::min(bytes, head->length - headRead_);
    headRead_ += step;
    bytes -= step;
    if (headRead_ == head->length) {
      queue_.pop_front();
      headRead_ = 0;
      MarkDone(*head);
      done.push_back(head);
    }
  }
}

void WaveOutQueue::ReturnAll(std::vector<WaveOutBuffer*>& done) {
  for (WaveOutBuffer* buffer : queue_) {
    MarkDone(*buffer);
    done.push_back(buffer);
  }
  queue_.clear();
  headRead_ = 0;
}

void WaveOutQueue::MarkDone(WaveOutBuffer& buffer) {
  uint32_t flags = buffer.flags.load();
  buffer.flags.store((flags & ~uint32_t{WHDR_INQUEUE}) | WHDR_DONE);
}

}  // namespace platform
