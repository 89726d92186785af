/*
 * Prints the address, the size, the QR code and a notice that closing deletes the server's file,
 * then, if asked to wait, blocks until a line or the end of input arrives.
 */
#include "frameweaver/cli/TerminalQrDialog.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "frameweaver/server/QrEncoder.h"
#include "frameweaver/server/QrTerminal.h"
#include "platform/text/Cp932.h"

void TerminalQrDialog::ShowQrDialog(const std::string& address, uint32_t size) {
  std::printf("%s\n%u byte\n", platform::Cp932ForDisplay(address).c_str(), size);
  QrEncoder encoder;
  // An address that cannot be encoded only loses its code; the printed text still serves.
  if (encoder.Encode(QR_LEVEL_M, 0, true, -1, address.data(), static_cast<int>(address.size()))) {
    std::fputs(QrTerminalText(encoder, 4, isatty(STDOUT_FILENO) != 0).c_str(), stdout);
  }
  std::printf("%s\n", platform::Cp932ForDisplay("このダイアログを閉じるとサーバー上のファイルは削除されます。").c_str());
  // Output to a pipe is buffered, so without the flush the address could stay unseen during the
  // wait.
  std::fflush(stdout);
  if (wait_) {
    std::string line;
    std::getline(std::cin, line);  // Enter, or the end of the input
  }
}
