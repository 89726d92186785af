#pragma once
// A bounded hand-over of frames from one rendering thread to the thread that writes them, in
// order. The producer waits while the queue is full, the consumer while it is empty; either
// side can end it: Close after the last frame (the consumer still takes what is queued),
// Abort to drop everything and release both sides at once.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

#include "frameweaver/output/FrameBuffer.h"

class FrameQueue {
 public:
  explicit FrameQueue(size_t capacity);

  // False (the frame dropped) once the queue was aborted.
  bool Push(FrameBuffer frame);
  // The next frame; nothing once the queue is closed and empty, or aborted.
  std::optional<FrameBuffer> Pop();
  void Close();
  void Abort();

 private:
  const size_t capacity_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<FrameBuffer> frames_;
  bool closed_ = false;
  bool aborted_ = false;
};
