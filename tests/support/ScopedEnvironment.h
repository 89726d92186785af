#pragma once
// Gives an environment variable a value of the test's own for the life of a scope (PATH, where
// the programs look for lame and the other tools a user installs; TMPDIR, where the programs'
// per-user sockets live), and puts the previous one back afterwards. Programs started
// meanwhile inherit it.

#include <stdlib.h>

#include <optional>
#include <string>

namespace testing_support {

class ScopedEnvironment {
 public:
  // value: as the variable spells it (UTF-8; PATH with ':' between folders).
  ScopedEnvironment(std::string name, const std::string& value) : name_(std::move(name)) {
    if (const char* previous = ::getenv(name_.c_str())) previous_ = previous;
    ::setenv(name_.c_str(), value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    if (previous_) {
      ::setenv(name_.c_str(), previous_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace testing_support
