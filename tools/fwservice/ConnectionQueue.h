#pragma once
// The workers of one listener: at most a fixed number of connections are served at once,
// each on a worker of its own, so slow clients can take their own workers but never the
// others'. A connection beyond the bound is handed over on the accepting thread with
// RefusingHere() true, to be answered at once and closed.

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class ConnectionQueue final : public httplib::TaskQueue {
 public:
  explicit ConnectionQueue(size_t maxConnections);
  ~ConnectionQueue() override;

  void enqueue(std::function<void()> serve) override;
  void shutdown() override;

  // True while a connection over the bound is being handed over on this thread.
  static bool RefusingHere();

 private:
  void Work();

  const size_t maxConnections_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> waiting_;
  std::vector<std::thread> workers_;  // started as needed, up to the bound
  size_t busy_ = 0;                   // connections waiting or being served
  size_t idle_ = 0;                   // workers waiting for a connection
  bool ending_ = false;
};
