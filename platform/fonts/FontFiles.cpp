/*
 * Tries two install paths in order and returns the first that exists.
 */
#include "platform/fonts/FontFiles.h"

#include <filesystem>
#include <system_error>

namespace platform {

std::string ProportionalGothicFontPath() {
  const char* candidates[] = {
      "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf",
      "/usr/share/fonts/truetype/ipafont-gothic/ipagp.ttf",
  };
  for (const char* path : candidates) {
    // The error_code overload turns a failed lookup into "not there" instead of an exception.
    std::error_code error;
    if (std::filesystem::exists(path, error)) return path;
  }
  return {};
}

}  // namespace platform
