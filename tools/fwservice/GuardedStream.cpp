/*
 * Receives a client's bytes in blocks into one buffer and hands them on in the pieces the HTTP
 * library asks for, counting header bytes and lines as they pass. Reads and writes first go
 * through WaitFor, which watches the deadline and the stop flag. The blank line after the headers
 * clears inHeaders_, which ends the counting and moves ReadDeadline from the header limit to the
 * request limit. Refuse sets answered_ and broken_ together: from then on reads fail while writes
 * report success.
 */
#include "tools/fwservice/GuardedStream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Waits are cut into slices so that a stopping service is noticed quickly.
constexpr std::chrono::milliseconds WAIT_SLICE{200};

// An address of another family gives an empty ip and leaves port alone, which is why the callers
// set port to 0 first.
void AddressOf(const sockaddr_storage& address, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = "";
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    port = ntohs(v6.sin6_port);
  }
  ip = text;
}

}  // namespace

// The read time limits count from here. Limits and stopping are held by reference, so both must
// outlive the stream.
GuardedStream::GuardedStream(int socket, const ConnectionLimits& limits, const std::atomic<bool>& stopping)
    : socket_(socket), limits_(limits), stopping_(stopping), accepted_(Clock::now()) {}

bool GuardedStream::WaitFor(short events, Clock::time_point deadline) const {
  // The idle time-out starts afresh on each call, while the caller's deadline stays where it is
  // however often it waits.
  auto idleEnd = Clock::now() + limits_.idleTimeout;
  deadline = std::min(deadline, idleEnd);
  for (;;) {
    if (stopping_) return false;
    auto now = Clock::now();
    if (now >= deadline) return false;
    auto slice = std::min<Clock::duration>(deadline - now, WAIT_SLICE);
    pollfd wait{socket_, events, 0};
    // Rounded up: a last slice of 0.4 ms would otherwise become a time-out of 0 and the loop would
    // spin until the deadline.
    int ready = ::poll(&wait, 1, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(slice).count()));
    // poll also counts errors and hang-ups as ready; the recv or send that follows reports them.
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

GuardedStream::Clock::time_point GuardedStream::ReadDeadline() const {
  // Both limits run from the same start, so a client sending a byte now and then gains no time.
  return accepted_ + (inHeaders_ ? limits_.headerTimeout : limits_.requestTimeout);
}

bool GuardedStream::is_readable() const { return begin_ < end_ || (!broken_ && WaitFor(POLLIN, ReadDeadline())); }

bool GuardedStream::is_writable() const { return !broken_ && WaitFor(POLLOUT, Clock::time_point::max()); }

ssize_t GuardedStream::read(char* data, size_t size) {
  if (broken_) return -1;
  // The socket is asked only once the buffer is used up, so body bytes that came along with the
  // headers are handed out first.
  if (begin_ == end_) {
    if (!WaitFor(POLLIN, ReadDeadline())) {
      if (stopping_) return Refuse(503, "Service Unavailable", "the service is stopping");
      return Refuse(408, "Request Timeout", "the request did not arrive in time");
    }
    ssize_t got = ::recv(socket_, buffer_, sizeof buffer_, 0);
    if (got <= 0) return got == 0 ? 0 : -1;
    begin_ = 0;
    end_ = static_cast<size_t>(got);
  }
  size_t taken = std::min(size, end_ - begin_);
  // Checked before the copy, so a piece that breaks a limit never reaches the library.
  if (inHeaders_ && !CountHeaderBytes(buffer_ + begin_, taken)) {
    return Refuse(431, "Request Header Fields Too Large", "the request's headers are larger than this service takes");
  }
  std::memcpy(data, buffer_ + begin_, taken);
  begin_ += taken;
  return static_cast<ssize_t>(taken);
}

bool GuardedStream::CountHeaderBytes(const char* data, size_t size) {
  for (size_t i = 0; i < size && inHeaders_; ++i) {
    if (++headerBytes_ > limits_.maxHeaderBytes) return false;
    char c = data[i];
    if (c == '\n') {
      // With "GET / HTTP/1.1\r\nHost: a\r\n\r\n" the count goes 1, back to 0 at the H, then 1 and
      // 2: the headers end there with headerLines_ at 2, and body bytes after that are not
      // counted.
      if (++newlinesInARow_ == 2) {
        inHeaders_ = false;
      } else if (++headerLines_ > limits_.maxHeaderLines + 1) {  // the request line is the first
        return false;
      }
    } else if (c != '\r') {
      newlinesInARow_ = 0;
    }
  }
  return true;
}

ssize_t GuardedStream::write(const char* data, size_t size) {
  // Tested before broken_, because Refuse sets both and the library's own answer must vanish
  // without an error.
  if (answered_) return static_cast<ssize_t>(size);
  if (broken_) return -1;
  size_t done = 0;
  while (done < size) {
    if (!WaitFor(POLLOUT, Clock::time_point::max())) return -1;
    ssize_t wrote = ::send(socket_, data + done, size - done, MSG_NOSIGNAL);
    if (wrote < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (wrote <= 0) return -1;
    done += static_cast<size_t>(wrote);
  }
  return static_cast<ssize_t>(size);
}

void GuardedStream::AnswerOnce(int status, const char* reason, const char* text) {
  if (answered_ || broken_) return;
  char head[256];
  int length = std::snprintf(head, sizeof head,
                             "HTTP/1.1 %d %s\r\nContent-Type: text/plain\r\nContent-Length: %zu\r\n"
                             "Connection: close\r\n\r\n",
                             status, reason, std::strlen(text));
  std::string answer(head, static_cast<size_t>(length));
  answer += text;
  // Sent as one piece, without waiting on a client that does not read.
  ::send(socket_, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  answered_ = true;
}

ssize_t GuardedStream::Refuse(int status, const char* reason, const char* text) {
  AnswerOnce(status, reason, text);
  broken_ = true;
  return -1;
}

void GuardedStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  port = 0;
  if (::getpeername(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) AddressOf(address, ip, port);
}

void GuardedStream::get_local_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  port = 0;
  if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) AddressOf(address, ip, port);
}
