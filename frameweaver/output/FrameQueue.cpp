/*
 * Passes frames between threads under one mutex, with one condition variable for both waiting
 * sides. Each change of state wakes every waiter, which then tests its own condition again.
 */
#include "frameweaver/output/FrameQueue.h"

#include <algorithm>

// With a capacity of 0, Push would wait until an abort.
FrameQueue::FrameQueue(size_t capacity) : capacity_(std::max<size_t>(1, capacity)) {}

bool FrameQueue::Push(FrameBuffer frame) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return aborted_ || frames_.size() < capacity_; });
  if (aborted_) return false;
  frames_.push_back(std::move(frame));
  changed_.notify_all();
  return true;
}

std::optional<FrameBuffer> FrameQueue::Pop() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return aborted_ || closed_ || !frames_.empty(); });
  // A closed queue that still holds frames gets past this test and goes on delivering.
  if (aborted_ || frames_.empty()) return std::nullopt;
  FrameBuffer frame = std::move(frames_.front());
  frames_.pop_front();
  changed_.notify_all();
  return frame;
}

void FrameQueue::Close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  changed_.notify_all();
}

void FrameQueue::Abort() {
  std::lock_guard lock(mutex_);
  aborted_ = true;
  frames_.clear();
  changed_.notify_all();
}
