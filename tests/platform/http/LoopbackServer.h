#pragma once
// A small HTTP server of the test's own on 127.0.0.1 and a free port, for answers fwservice
// would never give (errors, empty or odd answers, oversized downloads). Handlers are set
// before Start; the server stops when the object goes.

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <stdlib.h>

#include <functional>
#include <string>
#include <thread>

namespace testing_support {

// The tests talk to loopback only: no proxy may be asked to carry their requests.
inline void NoProxies() {
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(name);
  ::setenv("no_proxy", "*", 1);
}

class LoopbackServer {
 public:
  LoopbackServer() { NoProxies(); }
  ~LoopbackServer() {
    server.stop();
    if (thread_.joinable()) thread_.join();
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  void Start() {
    server.set_payload_max_length(size_t{1} << 30);
    port_ = server.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();
  }

  int Port() const { return port_; }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string Url(const std::string& path) const { return Base() + path; }

  // A POST handler that gets the body as sent: the library's own reading refuses form bodies
  // past 8 KiB.
  void PostBody(const std::string& path,
                std::function<void(const httplib::Request&, const std::string&, httplib::Response&)> handler) {
    server.Post(path, [handler = std::move(handler)](const httplib::Request& request, httplib::Response& response,
                                                     const httplib::ContentReader& read) {
      std::string body;
      read([&body](const char* data, size_t length) {
        body.append(data, length);
        return true;
      });
      handler(request, body, response);
    });
  }

  httplib::Server server;

 private:
  int port_ = 0;
  std::thread thread_;
};

// A loopback port that nothing listens on: bound once, then let go.
inline int ClosedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  if (fd >= 0) ::close(fd);
  return port;
}

// A loopback port whose connections are taken (by the kernel's backlog) but never read or
// answered: a server that hangs.
class SilentListener {
 public:
  SilentListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(fd_, 16) == 0 && ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port_ = ntohs(address.sin_port);
    }
  }
  ~SilentListener() {
    if (fd_ >= 0) ::close(fd_);
  }
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;

  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // True once a caller's connection waits to be taken (none ever is).
  bool HasCaller() const {
    pollfd waiting{fd_, POLLIN, 0};
    return ::poll(&waiting, 1, 0) == 1;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace testing_support
