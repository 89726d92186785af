/*
 * Runs connections on a pool that grows on demand. enqueue counts a connection in busy_ before a
 * worker has it, and Work counts it out after serving it, so the bound covers waiting and served
 * ones alike. Past the bound, or once shutdown has begun, the calling thread serves the connection
 * itself.
 */
#include "tools/fwservice/ConnectionQueue.h"

namespace {

// One flag per thread, so a refusal on the accepting thread is not seen by workers serving at that
// moment.
thread_local bool refusing = false;

}  // namespace

ConnectionQueue::ConnectionQueue(size_t maxConnections) : maxConnections_(maxConnections) {}

ConnectionQueue::~ConnectionQueue() { shutdown(); }

bool ConnectionQueue::RefusingHere() { return refusing; }

void ConnectionQueue::enqueue(std::function<void()> serve) {
  {
    std::unique_lock lock(mutex_);
    if (!ending_ && busy_ < maxConnections_) {
      ++busy_;
      waiting_.push_back(std::move(serve));
      // More connections waiting than idle workers: one more worker, so none waits behind a
      // slow one.
      if (waiting_.size() > idle_) workers_.emplace_back([this] { Work(); });
      lock.unlock();
      wake_.notify_one();
      return;
    }
  }
  refusing = true;
  serve();
  refusing = false;
}

void ConnectionQueue::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    wake_.wait(lock, [this] { return !waiting_.empty() || ending_; });
    --idle_;
    // Connections still queued are served before a worker ends.
    if (waiting_.empty()) return;  // ending, nothing left
    std::function<void()> serve = std::move(waiting_.front());
    waiting_.pop_front();
    lock.unlock();
    serve();
    lock.lock();
    --busy_;
  }
}

void ConnectionQueue::shutdown() {
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
    workers.swap(workers_);
  }
  wake_.notify_all();
  // Joined without the lock, which the workers need to finish; a second call finds the list empty.
  for (std::thread& worker : workers) worker.join();
}
