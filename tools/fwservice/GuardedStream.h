#pragma once
// One accepted connection as the HTTP library reads and writes it, with the limits of
// ConnectionLimits kept: every read and write waits at most the idle time-out, the headers
// must arrive within their time and size, the whole request within its time. A breach is
// answered here (408 or 431) and the connection reads as broken from then on; whatever the
// library writes afterwards is dropped, so the client sees one clear answer.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

#include "tools/fwservice/ConnectionLimits.h"

class GuardedStream final : public httplib::Stream {
 public:
  // stopping: when it turns true every wait ends at once.
  GuardedStream(int socket, const ConnectionLimits& limits, const std::atomic<bool>& stopping);

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* data, size_t size) override;
  ssize_t write(const char* data, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return socket_; }

  // A short answer sent before the library has written anything, if nothing else was.
  void AnswerOnce(int status, const char* reason, const char* text);

 private:
  using Clock = std::chrono::steady_clock;

  // Waits for the socket to be ready (POLLIN or POLLOUT) until the idle time-out or the
  // deadline, whichever comes first; false when it did not become ready.
  bool WaitFor(short events, Clock::time_point deadline) const;
  Clock::time_point ReadDeadline() const;
  // Follows the bytes handed to the library through the request line and headers.
  bool CountHeaderBytes(const char* data, size_t size);
  ssize_t Refuse(int status, const char* reason, const char* text);

  int socket_;
  const ConnectionLimits& limits_;
  const std::atomic<bool>& stopping_;
  Clock::time_point accepted_;
  char buffer_[16384];
  size_t begin_ = 0;
  size_t end_ = 0;
  bool inHeaders_ = true;
  size_t headerBytes_ = 0;
  size_t headerLines_ = 0;
  int newlinesInARow_ = 0;  // "\n", "\r\n" and "\n\r\n" end a line; two in a row, the headers
  bool answered_ = false;   // our own answer went out: the library's is dropped
  bool broken_ = false;
};
