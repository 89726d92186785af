/*
 * Keeps the queued buffers in a ring and their state in each buffer's own flags. Prepare comes
 * before Write; reading on with Front and Advance, or ReturnAll, takes buffers off the head and
 * marks them done.
 */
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
  if (count_ == slots_.size()) {
    // Starts at 16 slots and doubles when full. The oldest buffer moves to slot 0, because
    // positions taken modulo the old size would be wrong in the larger ring.
    std::vector<WaveOutBuffer*> grown(std::max<size_t>(16, slots_.size() * 2));
    for (size_t i = 0; i < count_; ++i) grown[i] = slots_[(head_ + i) % slots_.size()];
    slots_.swap(grown);
    head_ = 0;
  }
  buffer.flags.store((flags & ~uint32_t{WHDR_DONE}) | WHDR_INQUEUE);
  slots_[(head_ + count_) % slots_.size()] = &buffer;
  ++count_;
  return WaveOutResult::Ok;
}

bool WaveOutQueue::Front(const uint8_t*& data, size_t& bytes) const {
  if (count_ == 0) return false;
  const WaveOutBuffer& head = *Head();
  data = head.data + headRead_;
  bytes = head.length - headRead_;
  return true;
}

void WaveOutQueue::Advance(size_t bytes, std::vector<WaveOutBuffer*>& done) {
  // One read may cross buffers: 500 bytes over two buffers of 400 finish the first and leave
  // headRead_ at 100 in the second.
  while (bytes > 0 && count_ > 0) {
    WaveOutBuffer* head = Head();
    size_t step = std::min(bytes, head->length - headRead_);
    headRead_ += step;
    bytes -= step;
    if (headRead_ == head->length) {
      PopHead();
      MarkDone(*head);
      done.push_back(head);
    }
  }
}

void WaveOutQueue::ReturnAll(std::vector<WaveOutBuffer*>& done) {
  while (count_ > 0) {
    WaveOutBuffer* buffer = Head();
    PopHead();
    MarkDone(*buffer);
    done.push_back(buffer);
  }
}

void WaveOutQueue::PopHead() {
  head_ = (head_ + 1) % slots_.size();
  --count_;
  headRead_ = 0;
}

void WaveOutQueue::MarkDone(WaveOutBuffer& buffer) {
  uint32_t flags = buffer.flags.load();
  // Both bits change in one store, so a caller watching the flags never sees the buffer neither
  // queued nor done.
  buffer.flags.store((flags & ~uint32_t{WHDR_INQUEUE}) | WHDR_DONE);
}

}  // namespace platform
