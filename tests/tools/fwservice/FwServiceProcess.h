#pragma once
// fwservice started by a test on 127.0.0.1 with free ports and a data folder of the test's
// own, stopped (by its process id) when the object goes. It also stops by itself after five
// minutes, should a test die before that.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testing_support {

class FwServiceProcess {
 public:
  // extra: more words for the command line ("--max-body", "1000").
  FwServiceProcess(const std::string& program, const std::string& dataFolder,
                   const std::vector<std::string>& extra = {}) {
    std::vector<std::string> words = {program, "--host", "127.0.0.1", "--port", "0", "--delete-port", "0",
                                      "--data", dataFolder, "--exit-after", "300"};
    words.insert(words.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ReadFirstLine(out[0]);
    ::close(out[0]);
  }

  ~FwServiceProcess() { Stop(); }
  FwServiceProcess(const FwServiceProcess&) = delete;
  FwServiceProcess& operator=(const FwServiceProcess&) = delete;

  bool Ready() const { return !serviceUrl_.empty(); }
  // "http://127.0.0.1:PORT", the upload and download host; and the deletion host.
  const std::string& ServiceUrl() const { return serviceUrl_; }
  const std::string& DeleteUrl() const { return deleteUrl_; }
  pid_t Pid() const { return pid_; }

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
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }

  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    if (WaitForExit(std::chrono::seconds(10)) == -1 && pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

 private:
  // "fwservice http://127.0.0.1:P delete http://127.0.0.1:Q data DIR"
  void ReadFirstLine(int fd) {
    std::string line;
    pollfd wait{fd, POLLIN, 0};
    while (line.find('\n') == std::string::npos && ::poll(&wait, 1, 20000) > 0) {
      char buffer[256];
      ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got <= 0) break;
      line.append(buffer, static_cast<size_t>(got));
    }
    std::istringstream words(line);
    std::string name, service, deleteWord, deletion;
    words >> name >> service >> deleteWord >> deletion;
    if (name == "fwservice" && deleteWord == "delete") {
      serviceUrl_ = service;
      deleteUrl_ = deletion;
    }
  }

  pid_t pid_ = -1;
  std::string serviceUrl_;
  std::string deleteUrl_;
};

}  // namespace testing_support
