#pragma once

#include <string_view>

// Windows-style file-name wildcards: "*" any run, "?" one character (a double-byte
// character counts as one); letters compare without regard to case.
bool MatchesWildcard(std::string_view name, std::string_view pattern);
