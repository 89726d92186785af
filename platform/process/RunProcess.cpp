#include "platform/process/RunProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "platform/process/ChildEnd.h"

extern char** environ;

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How long a stopped program may take to end on SIGTERM before it gets SIGKILL.
constexpr auto STOP_GRACE = 2s;
// The longest a running program goes without a look at the cancel flag and the time limit.
constexpr auto CANCEL_LOOK = 50ms;

// What the child does between vfork and exec: system calls only, on memory it shares with
// the parent, and it never returns.
[[noreturn]] void BecomeProgram(const char* program, char* const* argv, bool hideOutput, pid_t parent,
                                int errorPipe) {
  // Its own process group, so that stopping it also stops what it started.
  ::setpgid(0, 0);
  // A parent that dies without stopping it (killed outright) takes it along.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(127);

  // It starts clean even when the caller's thread blocks or ignores signals.
  // No handler of the parent's may stay: until exec it would run on the parent's memory.
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction now {};
    if (::sigaction(signal, nullptr, &now) == 0 && now.sa_handler != SIG_DFL && now.sa_handler != SIG_IGN) {
      ::sigaction(signal, &defaults, nullptr);
    }
  }
  for (int signal : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGUSR1, SIGUSR2, SIGALRM}) {
    ::sigaction(signal, &defaults, nullptr);
  }
  sigset_t noSignals;
  sigemptyset(&noSignals);
  ::sigprocmask(SIG_SETMASK, &noSignals, nullptr);

  int empty = ::open("/dev/null", O_RDWR);
  bool ok = empty >= 0 && ::dup2(empty, 0) == 0;
  if (ok && hideOutput) ok = ::dup2(empty, 1) == 1 && ::dup2(empty, 2) == 2;
  if (ok) {
    // Descriptors a library opened without close-on-exec stay ours; the error pipe closes
    // itself on exec.
    if (errorPipe > 3) ::close_range(3, static_cast<unsigned>(errorPipe) - 1, 0);
    ::close_range(static_cast<unsigned>(errorPipe) + 1, ~0U, 0);
    ::execve(program, argv, environ);
  }
  int error = errno;
  ssize_t written = ::write(errorPipe, &error, sizeof error);
  (void)written;
  ::_exit(127);
}

// Starts the program; its process id, or the errno value of why it could not start.
struct Started {
  pid_t pid = 0;
  int error = 0;
};

Started StartProgram(const std::string& program, char* const* argv, bool hideOutput) {
  int errorPipe[2];
  if (::pipe2(errorPipe, O_CLOEXEC) != 0) return {0, errno};
  pid_t parent = ::getpid();
  const char* path = program.c_str();
  // vfork, not fork: a fork of this process, whose other threads are busy drawing frames,
  // would copy its page tables and make every page they touch afterwards copy-on-write, which
  // costs more than the tool's own run. The child borrows this thread's memory until exec, so
  // no signal handler of ours may run in it: every signal stays blocked until it has reset
  // them.
  sigset_t all, before;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &before);
  pid_t pid = ::vfork();
  if (pid == 0) {
    ::close(errorPipe[0]);
    BecomeProgram(path, argv, hideOutput, parent, errorPipe[1]);
  }
  int forkError = errno;
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  ::close(errorPipe[1]);
  if (pid < 0) {
    ::close(errorPipe[0]);
    return {0, forkError};
  }
  // Also from this side, so the group exists whichever of the two runs first.
  ::setpgid(pid, pid);
  // The pipe closes on exec; a number arriving through it is why exec failed.
  int error = 0;
  ssize_t got;
  do {
    got = ::read(errorPipe[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  ::close(errorPipe[0]);
  if (got == static_cast<ssize_t>(sizeof error)) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return {0, error != 0 ? error : ENOEXEC};
  }
  return {pid, 0};
}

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
  std::vector<std::string> words;
  words.reserve(arguments.size() + 1);
  words.push_back(program);
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  Started started = StartProgram(program, argv.data(), options.hideOutput);
  if (started.error != 0) {
    result.startError = started.error;
    return result;
  }
  pid_t pid = started.pid;

  int status = 0;
  if (options.timeLimit.count() <= 0 && options.cancel == nullptr) {
    Reap(pid, status, true);
    return FromStatus(status);
  }

  // Readable once the child ends, so that a short run is seen to end at once rather than at
  // the next look; without it (an old kernel) the looks come at growing pauses.
  ChildEnd ended(pid);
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
    if (!ended.Wait(CANCEL_LOOK)) {
      std::this_thread::sleep_for(pause);
      pause = std::min<std::chrono::milliseconds>(pause * 2, CANCEL_LOOK);
    }
  }
}

}  // namespace platform
