/*
 * Turns the first SIGINT, SIGTERM or SIGHUP into a flag and a remembered number, both at file
 * scope because a signal handler gets no object. Keep one CancelSignals alive at a time: a second
 * would save OnSignal as the previous action.
 */
#include "platform/process/CancelSignals.h"

#include <signal.h>

#include <iterator>

namespace platform {
namespace {

constexpr int SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<bool> cancelFlag{false};
std::atomic<int> caughtSignal{0};
struct sigaction previous[3];

void OnSignal(int signal) {
  int none = 0;
  // After SIGINT (2), a SIGTERM finds 2 instead of 0 and changes nothing. The number is stored
  // before the flag, so whoever sees the flag set also finds the number.
  caughtSignal.compare_exchange_strong(none, signal);
  cancelFlag.store(true);
}

}  // namespace

CancelSignals::CancelSignals() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // The second signal of a kind gets its default action: the user insists.
  action.sa_flags = SA_RESETHAND;
  for (size_t i = 0; i < std::size(SIGNALS); ++i) ::sigaction(SIGNALS[i], &action, &previous[i]);
}

CancelSignals::~CancelSignals() {
  for (size_t i = 0; i < std::size(SIGNALS); ++i) ::sigaction(SIGNALS[i], &previous[i], nullptr);
}

std::atomic<bool>& CancelSignals::Flag() { return cancelFlag; }

int CancelSignals::Caught() const { return caughtSignal.load(); }

void CancelSignals::EndLikeTheSignal() {
  int signal = caughtSignal.load();
  if (signal == 0) return;
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  sigemptyset(&defaults.sa_mask);
  ::sigaction(signal, &defaults, nullptr);
  // Were the signal still blocked, raise would leave it pending and the program would run on.
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
}

}  // namespace platform
