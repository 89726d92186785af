#pragma once
// The test build installed as a user installs it, once for the whole test program:
// cmake --install BUILD --prefix PREFIX, into a temporary prefix.

#include <string>

#include "tests/support/TempFolder.h"

namespace install_test {

class InstalledTree {
 public:
  // Installs at the first call; later calls give the same tree.
  static const InstalledTree& Get();

  bool Installed() const { return installed_; }
  // What cmake --install said, for a failure message.
  const std::string& Log() const { return log_; }
  // The prefix, and a path below it, as the file system spells them.
  std::string Prefix() const;
  std::string Path(const std::string& relative) const;

 private:
  InstalledTree();

  testing_support::TempFolder prefix_;
  bool installed_ = false;
  std::string log_;
};

}  // namespace install_test
