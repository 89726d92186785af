/*
 * Recycles frame buffers: Take hands out a free one or a new one, and its deleter gives it back
 * when the last holder lets go. A reused buffer keeps its old size and contents.
 */
#include "frameweaver/output/FrameBuffer.h"

std::shared_ptr<FrameBufferPool> FrameBufferPool::Create() {
  return std::shared_ptr<FrameBufferPool>(new FrameBufferPool());
}

std::shared_ptr<std::vector<uint8_t>> FrameBufferPool::Take() {
  std::unique_ptr<std::vector<uint8_t>> buffer;
  {
    std::lock_guard lock(mutex_);
    if (!free_.empty()) {
      buffer = std::move(free_.back());
      free_.pop_back();
    }
  }
  if (!buffer) buffer = std::make_unique<std::vector<uint8_t>>();
  // The deleter holds the pool, which thus outlives every buffer still in use.
  return std::shared_ptr<std::vector<uint8_t>>(buffer.release(),
                                               [pool = shared_from_this()](std::vector<uint8_t>* returned) {
                                                 pool->Give(returned);
                                               });
}

void FrameBufferPool::Give(std::vector<uint8_t>* buffer) {
  std::unique_ptr<std::vector<uint8_t>> owned(buffer);
  std::lock_guard lock(mutex_);
  free_.push_back(std::move(owned));
}
