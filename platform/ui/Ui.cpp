/*
 * Picks the calling thread's own Ui first, then the process-wide one, then a console built on
 * first use. Scopes of one kind must end in the reverse order of their start, since each puts back
 * the pointer it found.
 */
#include "platform/ui/Ui.h"

#include <atomic>
#include <utility>

#include "platform/ui/ConsoleUi.h"

namespace platform {
namespace {

std::atomic<Ui*> installed{nullptr};
thread_local Ui* installedForThread = nullptr;

Ui& FallbackUi() {
  static ConsoleUi console;
  return console;
}

}  // namespace

Ui& CurrentUi() {
  if (installedForThread != nullptr) return *installedForThread;
  Ui* ui = installed.load();
  return ui != nullptr ? *ui : FallbackUi();
}

void InstallUi(Ui* ui) { installed.store(ui); }

ScopedUi::ScopedUi(Ui& ui) : previous_(installed.exchange(&ui)) {}

ScopedUi::~ScopedUi() { installed.store(previous_); }

ScopedThreadUi::ScopedThreadUi(Ui& ui) : previous_(std::exchange(installedForThread, &ui)) {}

ScopedThreadUi::~ScopedThreadUi() { installedForThread = previous_; }

}  // namespace platform
