#pragma once
// A program started by a test with an argument vector, stopped (by its process id) when the
// object goes: politely, then for good. Its standard output can be read line by line (the
// first one kept: the line fwservice prints when it is ready); standard error goes to a file
// or nowhere.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "platform/process/ChildEnd.h"

extern char** environ;

namespace testing_support {

class SpawnedProcess {
 public:
  // words[0] is the program, looked up in PATH when it holds no "/". readOutput: standard
  // output is read here (the first line waited for, up to 20 s, and kept), else it goes
  // nowhere. errorFile: where standard error goes; "" for nowhere.
  SpawnedProcess(std::vector<std::string> words, bool readOutput, const std::string& errorFile = "") {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (readOutput) {
      posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    } else {
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.empty() ? "/dev/null" : errorFile.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    out_ = out[0];
    if (readOutput && pid_ > 0) firstLine_ = NextLine(std::chrono::seconds(20));
  }

  ~SpawnedProcess() {
    Stop();
    ::close(out_);
  }
  SpawnedProcess(const SpawnedProcess&) = delete;
  SpawnedProcess& operator=(const SpawnedProcess&) = delete;

  pid_t Pid() const { return pid_; }
  const std::string& FirstLine() const { return firstLine_; }

  // The most memory the process has held so far (VmHWM), in KiB; 0 when it cannot be read.
  long PeakMemoryKib() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string word;
    long kib = 0;
    while (status >> word) {
      if (word == "VmHWM:" && status >> kib) return kib;
    }
    return 0;
  }

  // Waits up to the time given for the process to end by itself; its exit code, or -1.
  int WaitForExit(std::chrono::seconds limit) {
    if (pid_ <= 0) return -1;
    platform::ChildEnd end(pid_);
    if (!end.Wait(limit)) return -1;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // SIGTERM, and SIGKILL after ten seconds.
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    if (WaitForExit(std::chrono::seconds(10)) == -1) Kill();
  }

  // SIGKILL at once: the process dies as on a machine that went away.
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  // The next line of standard output, without its line break; "" when none came in time.
  std::string NextLine(std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    pollfd wait{out_, POLLIN, 0};
    while (unread_.find('\n') == std::string::npos) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0) return "";
      char buffer[256];
      ssize_t got = ::read(out_, buffer, sizeof buffer);
      if (got <= 0) return "";
      unread_.append(buffer, static_cast<size_t>(got));
    }
    std::string line = unread_.substr(0, unread_.find('\n'));
    unread_.erase(0, line.size() + 1);
    return line;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string unread_;
  std::string firstLine_;
};

}  // namespace testing_support
