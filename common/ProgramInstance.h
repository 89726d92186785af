#pragma once
// How one program reaches a copy of a program that runs for the same user: the running copy
// listens on a local socket whose name is made per user and program, and takes one line of
// plain text per request. No Qt, so both programs and their tests share one definition.

#include <string>
#include <unistd.h>

inline std::string InstanceName(const std::string& program) {
  return program + "-" + std::to_string(static_cast<unsigned long>(getuid()));
}

// Tonesmith: Frameweaver asks a running copy to close, as its own quit command does, before
// it starts a new one.
inline std::string TonesmithInstanceName() { return InstanceName("tonesmith"); }
constexpr const char* TONESMITH_QUIT_REQUEST = "quit\n";

// Frameweaver: a second start hands its file to the running window ("open", then the path in
// UTF-8 as the file system spells it), or brings the window to the front ("show"), and ends.
inline std::string FrameweaverInstanceName() { return InstanceName("frameweaver"); }
constexpr const char* FRAMEWEAVER_SHOW_REQUEST = "show\n";
constexpr const char* FRAMEWEAVER_OPEN_REQUEST = "open ";
