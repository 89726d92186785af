/*
 * Runs zbarimg on a picture through the shell and returns its raw output less one trailing line
 * break.
 */
#include "tests/support/QrCodeFile.h"

#include "tests/support/RunCommand.h"

namespace testing_support {

std::string ReadQrCodeFile(const std::string& picturePath) {
  std::string text = RunCommand("zbarimg --raw -q " + ShellQuote(picturePath) + " 2>/dev/null").output;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace testing_support
