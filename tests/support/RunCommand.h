#pragma once
// Runs a shell command line of the test's own making (fixed programs, temp paths) and
// captures its standard output, for checks by outside readers such as ffprobe.

#include <string>

namespace testing_support {

struct CommandResult {
  int exitCode;
  std::string output;
};

CommandResult RunCommand(const std::string& commandLine);

// Single-quotes a UTF-8 path for the shell.
std::string ShellQuote(const std::string& text);

}  // namespace testing_support
