#pragma once
// The end of a child process as an event to wait on: a process descriptor, which polls
// readable when the child ends (reaped or not).

#include <poll.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>

namespace platform {

class ChildEnd {
 public:
  explicit ChildEnd(pid_t pid) : fd_(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))) {}
  ~ChildEnd() {
    if (fd_ >= 0) ::close(fd_);
  }
  ChildEnd(const ChildEnd&) = delete;
  ChildEnd& operator=(const ChildEnd&) = delete;

  // Waits until the child ends or at most limit; false when there is no descriptor to wait on.
  bool Wait(std::chrono::milliseconds limit) const {
    if (fd_ < 0) return false;
    pollfd end{fd_, POLLIN, 0};
    ::poll(&end, 1, static_cast<int>(limit.count()));
    return true;
  }

 private:
  int fd_;
};

}  // namespace platform
