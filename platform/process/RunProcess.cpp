#include "platform/process/RunProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

extern char** environ;

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How long a stopped program may take to end on SIGTERM before it gets SIGKILL.
constexpr auto STOP_GRACE = 2s;

// The spawn attributes and file actions, released on every path.
class SpawnSetup {
 public:
  SpawnSetup() {
    actionsReady_ = ::posix_spawn_file_actions_init(&actions_) == 0;
    attributesReady_ = ::posix_spawnattr_init(&attributes_) == 0;
  }
  ~SpawnSetup() {
    if (actionsReady_) ::posix_spawn_file_actions_destroy(&actions_);
    if (attributesReady_) ::posix_spawnattr_destroy(&attributes_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // 0 or an errno value.
  int Prepare(bool hideOutput) {
    if (!actionsReady_ || !attributesReady_) return ENOMEM;
    int error = ::posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
    if (error == 0 && hideOutput) {
      error = ::posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0);
      if (error == 0) error = ::posix_spawn_file_actions_adddup2(&actions_, 1, 2);
    }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Descriptors a library opened without close-on-exec stay ours.
    if (error == 0) error = ::posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
#endif
    if (error != 0) return error;

    // The child starts clean even when the caller's thread blocks or ignores signals.
    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGUSR1, SIGUSR2, SIGALRM}) {
      sigaddset(&defaults, signal);
    }
    error = ::posix_spawnattr_setsigmask(&attributes_, &noSignals);
    if (error == 0) error = ::posix_spawnattr_setsigdefault(&attributes_, &defaults);
    // Its own process group, so that stopping it also stops what it started.
    if (error == 0) error = ::posix_spawnattr_setpgroup(&attributes_, 0);
    if (error == 0) {
      error = ::posix_spawnattr_setflags(
          &attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    }
    return error;
  }

  const posix_spawn_file_actions_t* Actions() const { return &actions_; }
  const posix_spawnattr_t* Attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_{};
  posix_spawnattr_t attributes_{};
  bool actionsReady_ = false;
  bool attributesReady_ = false;
};

// A wait status that we could not collect (the child was reaped elsewhere).
constexpr int UNKNOWN_STATUS = -1;

ProcessResult FromStatus(int status) {
  ProcessResult result;
  if (status == UNKNOWN_STATUS) {
    result.end = ProcessEnd::Signalled;  // ended, but not known to have succeeded
  } else if (WIFEXITED(status)) {
    result.end = ProcessEnd::Exited;
    result.exitCode = WEXITSTATUS(status);
  } else {
    result.end = ProcessEnd::Signalled;
    result.exitCode = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
  }
  return result;
}

// True once the child has ended; status then holds its wait status.
bool Reap(pid_t pid, int& status, bool block) {
  for (;;) {
    pid_t got = ::waitpid(pid, &status, block ? 0 : WNOHANG);
    if (got == pid) return true;
    if (got == 0) return false;
    if (errno == EINTR) continue;
    status = UNKNOWN_STATUS;
    return true;
  }
}

// True when the child has ended but is not reaped yet, so its group id is still ours.
bool HasEnded(pid_t pid) {
  siginfo_t info{};
  for (;;) {
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0) {
      return info.si_pid == pid;
    }
    if (errno != EINTR) return true;
  }
}

void Stop(pid_t pid) {
  ::kill(-pid, SIGTERM);
  auto deadline = Clock::now() + STOP_GRACE;
  while (!HasEnded(pid) && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
  // The group leader is not reaped yet, so the group id cannot have been reused.
  ::kill(-pid, SIGKILL);
  int status = 0;
  Reap(pid, status, true);
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const ProcessOptions& options) {
  ProcessResult result;
  SpawnSetup setup;
  if (int error = setup.Prepare(options.hideOutput); error != 0) {
    result.startError = error;
    return result;
  }

  std::vector<std::string> words;
  words.reserve(arguments.size() + 1);
  words.push_back(program);
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  int error = ::posix_spawn(&pid, program.c_str(), setup.Actions(), setup.Attributes(),
                            argv.data(), environ);
  if (error != 0) {
    result.startError = error;
    return result;
  }

  int status = 0;
  if (options.timeLimit.count() <= 0 && options.cancel == nullptr) {
    Reap(pid, status, true);
    return FromStatus(status);
  }

  auto start = Clock::now();
  auto pause = 2ms;
  for (;;) {
    if (Reap(pid, status, false)) return FromStatus(status);
    if (options.cancel != nullptr && options.cancel->load()) {
      Stop(pid);
      result.end = ProcessEnd::Cancelled;
      return result;
    }
    if (options.timeLimit.count() > 0 && Clock::now() - start >= options.timeLimit) {
      Stop(pid);
      result.end = ProcessEnd::TimedOut;
      return result;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min<std::chrono::milliseconds>(pause * 2, 50ms);
  }
}

}  // namespace platform
