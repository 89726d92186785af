#pragma once
// Gives PATH, where the programs look for lame and the other tools a user installs, a value of
// the test's own for the life of a scope, and puts the previous one back afterwards.

#include <stdlib.h>

#include <optional>
#include <string>

namespace testing_support {

class ScopedSearchPath {
 public:
  // folders: as PATH spells them (UTF-8, ':' between folders).
  explicit ScopedSearchPath(const std::string& folders) {
    if (const char* previous = ::getenv("PATH")) previous_ = previous;
    ::setenv("PATH", folders.c_str(), 1);
  }
  ~ScopedSearchPath() {
    if (previous_) {
      ::setenv("PATH", previous_->c_str(), 1);
    } else {
      ::unsetenv("PATH");
    }
  }
  ScopedSearchPath(const ScopedSearchPath&) = delete;
  ScopedSearchPath& operator=(const ScopedSearchPath&) = delete;

 private:
  std::optional<std::string> previous_;
};

}  // namespace testing_support
