#include "platform/ui/Ui.h"

#include <atomic>

#include "platform/ui/ConsoleUi.h"

namespace platform {
namespace {

std::atomic<Ui*> installed{nullptr};

Ui& FallbackUi() {
  static ConsoleUi console;
  return console;
}

}  // namespace

Ui& CurrentUi() {
  Ui* ui = installed.load();
  return ui != nullptr ? *ui : FallbackUi();
}

void InstallUi(Ui* ui) { installed.store(ui); }

ScopedUi::ScopedUi(Ui& ui) : previous_(installed.exchange(&ui)) {}

ScopedUi::~ScopedUi() { installed.store(previous_); }

}  // namespace platform
