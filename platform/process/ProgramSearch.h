#pragma once
// Finding a program by name the way a shell does, for the tools a user has installed.

#include <string>

namespace platform {

// The first executable file of that name in the folders of PATH; empty when there is none.
std::string FindProgramOnPath(const std::string& name);

}  // namespace platform
