/*
 * Wraps a maker function as a whole program, turning its bool into an exit code.
 */
#include "resources/MakerMain.h"

#include <cstdio>
#include <filesystem>

#include "common/PathUtil.h"
#include "platform/ui/ConsoleUi.h"

int RunMaker(int argc, char** argv, const char* name, const std::function<bool(const std::string& folder)>& make) {
  // argc counts the program name too, so 2 means exactly one argument, the folder.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", name);
    return 1;
  }
  platform::ConsoleUi console;
  // Lives until make has returned.
  platform::ScopedUi scope(console);
  std::error_code error;
  std::filesystem::create_directories(argv[1], error);
  auto folder = ProgramPath(std::filesystem::absolute(argv[1], error).string());
  if (!folder || error) {
    std::fprintf(stderr, "%s: cannot make the folder %s\n", name, argv[1]);
    return 1;
  }
  return make(*folder) ? 0 : 1;
}
