#include "tools/fwservice/GuardedServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "tools/fwservice/ConnectionQueue.h"
#include "tools/fwservice/GuardedStream.h"

namespace {

// Closing with unread bytes would reset the connection and could take our answer with it:
// the client gets a moment to read it while what it still sends is read and dropped.
void CloseGently(int socket, bool linger) {
  ::shutdown(socket, SHUT_WR);
  if (linger) {
    using Clock = std::chrono::steady_clock;
    auto end = Clock::now() + std::chrono::milliseconds(500);
    char sink[16384];
    size_t dropped = 0;
    pollfd wait{socket, POLLIN, 0};
    while (Clock::now() < end && dropped < (size_t{1} << 20) && ::poll(&wait, 1, 100) > 0) {
      ssize_t got = ::recv(socket, sink, sizeof sink, 0);
      if (got <= 0) break;
      dropped += static_cast<size_t>(got);
    }
  }
  ::close(socket);
}

}  // namespace

GuardedServer::GuardedServer(const ConnectionLimits& limits) : limits_(limits) {
  new_task_queue = [this] { return new ConnectionQueue(limits_.maxConnections); };
}

void GuardedServer::StopServing() {
  stopping_ = true;
  stop();
}

bool GuardedServer::process_and_close_socket(socket_t socket) {
  GuardedStream stream(socket, limits_, stopping_);
  bool served = false;
  if (ConnectionQueue::RefusingHere()) {
    stream.AnswerOnce(503, "Service Unavailable", "the service is serving as many clients as it takes");
  } else {
    bool closed = true;
    served = process_request(stream, true, closed, [this](httplib::Request& request) {
      // Ranges that overlap or come in numbers would multiply the answer.
      if (request.ranges.size() > limits_.maxRanges) {
        request.ranges.clear();
        request.headers.erase("Range");
      }
    });
  }
  // The accepting thread does not linger for a refused client.
  CloseGently(socket, !ConnectionQueue::RefusingHere() && !stopping_);
  return served;
}
