#pragma once
// The HTTP library's server with each connection kept to ConnectionLimits: one request per
// connection read through a GuardedStream, at most maxConnections served at once (more are
// answered 503 on the spot), and a Range of more than maxRanges parts served as the whole
// file once, as HTTP allows, instead of a part per range.

#include <httplib.h>

#include <atomic>

#include "tools/fwservice/ConnectionLimits.h"

class GuardedServer final : public httplib::Server {
 public:
  explicit GuardedServer(const ConnectionLimits& limits);

  // Ends the listener and every wait of its connections.
  void StopServing();

 private:
  bool process_and_close_socket(socket_t socket) override;

  const ConnectionLimits& limits_;
  std::atomic<bool> stopping_{false};
};
