#pragma once
// The commands of frameweaver-cli. Each takes the words after its name (UTF-8, as the
// terminal gave them) and returns the exit code: 0 on success, 1 on failure.

#include <optional>
#include <string>
#include <vector>

using CliArgs = std::vector<std::string>;

struct CliCommand {
  const char* name;
  const char* usage;    // the words after the name
  const char* summary;  // one line for --help
  int (*run)(const CliArgs& args);
};

int RunListCommand(const CliArgs& args);
int RunPackCommand(const CliArgs& args);
int RunUnpackCommand(const CliArgs& args);
int RunFramesCommand(const CliArgs& args);
int RunPhoneSoundCommand(const CliArgs& args);
int RunPhoneVideoCommand(const CliArgs& args);
int RunOutputCommand(const CliArgs& args);
int RunPreviewCommand(const CliArgs& args);
int RunSwfFrameCommand(const CliArgs& args);
int RunQrCommand(const CliArgs& args);
int RunUploadCommand(const CliArgs& args);

// A path from the command line as a program path; nothing (and a message) when code page
// 932 cannot hold it.
std::optional<std::string> PathArgument(const std::string& utf8);

// Prints "usage: frameweaver-cli NAME USAGE" to standard error and gives exit code 1.
int UsageError(const char* name);
