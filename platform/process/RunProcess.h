#pragma once
// Starts an outside program and waits for it. The program gets an argument vector, never a
// shell, so a path with blanks, quotes or "$" in it is one argument and nothing more.

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

namespace platform {

enum class ProcessEnd {
  Exited,      // ended by itself; exitCode holds its status
  Signalled,   // ended by a signal that did not come from us
  NotStarted,  // could not be started; startError holds the reason (errno)
  TimedOut,    // still running when the time limit passed; it has been stopped
  Cancelled,   // the cancel flag was set while it ran; it has been stopped
};

struct ProcessOptions {
  // Zero waits for as long as the program runs.
  std::chrono::milliseconds timeLimit{0};
  // Polled while waiting; when it becomes true the program is stopped.
  const std::atomic<bool>* cancel = nullptr;
  // Standard output and error go to /dev/null, as for a program started without a window.
  bool hideOutput = true;
};

struct ProcessResult {
  ProcessEnd end = ProcessEnd::NotStarted;
  int exitCode = -1;
  int startError = 0;

  bool EndedNormally() const { return end == ProcessEnd::Exited && exitCode == 0; }
};

// program is a path as the file system spells it (UTF-8); it is not looked up in PATH.
// arguments are argv[1...]. Standard input is /dev/null. The program runs in its own process
// group, and stopping it (time limit, cancel) stops that group: first politely, then for good.
// When the calling thread dies without stopping it (the process killed outright), the program
// is killed too, so that no tool of ours runs on orphaned.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const ProcessOptions& options = {});

}  // namespace platform
