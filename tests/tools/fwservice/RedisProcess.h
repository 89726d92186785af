#pragma once
// A Redis server of the test's own (Debian's redis-server): on a Unix socket in a temporary
// folder, no TCP port, its append-only file in the same folder, every write on disk before
// it is answered. Stopped when the object goes; it can be killed and started again on the
// same folder, which it then reads back from the append-only file.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempFolder.h"
#include "tests/tools/fwservice/SpawnedProcess.h"

namespace testing_support {

class RedisProcess {
 public:
  RedisProcess() { Start(); }

  // "unix:PATH", as fwservice's --redis takes it.
  std::string Url() const { return "unix:" + SocketPath(); }
  std::string SocketPath() const { return folder_.Path() + "/redis.sock"; }
  bool Ready() const { return ready_; }

  // Killed outright, as a machine that went away: what it answered is in its file.
  void Kill() {
    server_->Kill();
    ready_ = false;
  }
  // Started again on the same folder and socket.
  void Start() {
    server_ = std::make_unique<SpawnedProcess>(
        std::vector<std::string>{"redis-server", "--port", "0", "--unixsocket", SocketPath(), "--unixsocketperm", "700",
                                 "--dir", folder_.Path(), "--appendonly", "yes", "--appendfsync", "always", "--save",
                                 "", "--daemonize", "no"},
        false);
    ready_ = WaitUntilAnswering();
  }

 private:
  bool Answers() const {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, SocketPath().c_str(), sizeof address.sun_path - 1);
    char answer[8] = {};
    bool answered = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                    ::write(fd, "PING\r\n", 6) == 6 && ::read(fd, answer, 7) > 0 &&
                    std::string(answer).starts_with("+PONG");
    if (fd >= 0) ::close(fd);
    return answered;
  }

  // Up to 20 s: the append-only file is read before Redis answers. Its socket has no other
  // sign of being ready, so it is asked often.
  bool WaitUntilAnswering() const {
    for (int i = 0; i < 4000; ++i) {
      if (Answers()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  TempFolder folder_;
  std::unique_ptr<SpawnedProcess> server_;
  bool ready_ = false;
};

}  // namespace testing_support
