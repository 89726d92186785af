#pragma once
// The buffer bookkeeping both back ends share: the flags of prepare, write and unprepare,
// the queue in order, how far into its head buffer the device has read, and the buffers
// finished by reading on or by a reset. Not locked itself; the device holds its own lock.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/WaveOut.h"

namespace platform {

class WaveOutQueue {
 public:
  explicit WaveOutQueue(uint16_t blockAlign) : blockAlign_(blockAlign) {}

  WaveOutResult Prepare(WaveOutBuffer& buffer) const;
  WaveOutResult Unprepare(WaveOutBuffer& buffer) const;
  WaveOutResult Write(WaveOutBuffer& buffer);

  bool Empty() const { return count_ == 0; }
  // The unread bytes of the head buffer; false when nothing is queued.
  bool Front(const uint8_t*& data, size_t& bytes) const;
  // The device has read bytes more (at most what is queued); buffers read to their end are
  // marked done and appended to done, in order.
  void Advance(size_t bytes, std::vector<WaveOutBuffer*>& done);
  // Every queued buffer is marked done and appended to done, in order.
  void ReturnAll(std::vector<WaveOutBuffer*>& done);

 private:
  static void MarkDone(WaveOutBuffer& buffer);
  WaveOutBuffer* Head() const { return slots_[head_]; }
  void PopHead();

  uint16_t blockAlign_;
  // The queue as a ring of slots that only grows, so that a player re-queueing the same
  // buffers round and round costs no allocation.
  std::vector<WaveOutBuffer*> slots_;
  size_t head_ = 0;
  size_t count_ = 0;
  size_t headRead_ = 0;  // bytes of the head buffer already read
};

}  // namespace platform
