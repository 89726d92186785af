#pragma once
// A command-line program's long job, cancelled by the signals that ask a program to end
// (SIGINT, SIGTERM, SIGHUP): while a CancelSignals lives, such a signal only sets the cancel
// flag, so the job can stop its tools and remove its work files before the program ends. A
// second signal of the same kind ends the program at once. Handlers are installed without
// SA_RESTART, so a blocking wait returns early and the flag is seen.

#include <atomic>

namespace platform {

class CancelSignals {
 public:
  CancelSignals();
  ~CancelSignals();
  CancelSignals(const CancelSignals&) = delete;
  CancelSignals& operator=(const CancelSignals&) = delete;

  // Set by the first of the signals; the job polls it.
  std::atomic<bool>& Flag();
  // The signal that set the flag; 0 while none came.
  int Caught() const;
  // When a signal came: the handlers are put back and the program ends by that signal, as it
  // would have without them, so that whoever started it sees why. Returns when none came.
  void EndLikeTheSignal();
};

}  // namespace platform
