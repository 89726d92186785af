/*
 * Runs cmake --install in a constructor that only the static inside Get() reaches, and keeps the
 * result and output for tests to check.
 */
#include "tests/install/InstalledTree.h"

#include "tests/support/RunCommand.h"

namespace install_test {

using testing_support::ShellQuote;

const InstalledTree& InstalledTree::Get() {
  static const InstalledTree tree;
  return tree;
}

InstalledTree::InstalledTree() {
  // Prefix() can be used here because prefix_ is built before the constructor's body runs.
  auto run = testing_support::RunCommand(ShellQuote(CMAKE_PROGRAM) + " --install " + ShellQuote(BUILD_FOLDER) +
                                         " --prefix " + ShellQuote(Prefix()) + " 2>&1");
  installed_ = run.exitCode == 0;
  log_ = run.output;
}

std::string InstalledTree::Prefix() const { return testing_support::NativeOf(prefix_.Path()); }

std::string InstalledTree::Path(const std::string& relative) const { return Prefix() + "/" + relative; }

}  // namespace install_test
