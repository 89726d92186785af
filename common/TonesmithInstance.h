#pragma once
// How Frameweaver reaches a running Tonesmith: Tonesmith listens on a local socket whose name
// is made per user, and a client that connects and writes the quit request asks it to close.
// Plain text, no Qt, so both programs and their tests share one definition.

#include <string>
#include <unistd.h>

// The local-socket name of the user's Tonesmith ("tonesmith-<uid>").
inline std::string TonesmithInstanceName() {
  return "tonesmith-" + std::to_string(static_cast<unsigned long>(getuid()));
}

// The whole protocol: the client writes this line; Tonesmith closes its window as its own
// quit command does, then the socket goes away with the process.
constexpr const char* TONESMITH_QUIT_REQUEST = "quit\n";
