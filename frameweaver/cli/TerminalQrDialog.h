#pragma once
// The QR dialog and the main window's side of a server step, on a terminal: the address, the
// size and the code drawn with half blocks; closed by Enter.

#include <cstdint>
#include <string>

#include "frameweaver/server/ServiceClient.h"

class TerminalQrDialog final : public ServerStepWindow {
 public:
  // Without waiting, the dialog closes as soon as it is shown.
  explicit TerminalQrDialog(bool wait) : wait_(wait) {}

  void ShowQrDialog(const std::string& address, uint32_t size) override;
  void PostOutputDone() override { outputDone_ = true; }

  // Whether a saved server result has been reported done.
  bool OutputDone() const { return outputDone_; }

 private:
  bool wait_;
  bool outputDone_ = false;
};
