/*
 * Walks PATH from left to right, an unset variable counting as /usr/bin:/bin, and asks access()
 * about the name in each folder.
 */
#include "platform/process/ProgramSearch.h"

#include <unistd.h>

#include <cstdlib>

namespace platform {

std::string FindProgramOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  // With <= an empty last entry gets its turn: "/bin:" has size 5, start reaches 5, and the
  // current folder is tried.
  for (size_t start = 0; start <= folders.size();) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string folder = folders.substr(start, end - start);
    std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

}  // namespace platform
