/*
 * Runs a command line through popen, collecting its output until end of file before pclose gives
 * the status.
 */
#include "tests/support/RunCommand.h"

#include <sys/wait.h>

#include <cstdio>

namespace testing_support {

CommandResult RunCommand(const std::string& commandLine) {
  CommandResult result{-1, {}};
  FILE* pipe = ::popen(commandLine.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, got);
  int status = ::pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote and
  // reopens them.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace testing_support
