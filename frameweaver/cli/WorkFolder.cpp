/*
 * Makes or adopts a folder on construction and removes it on destruction unless it was named by
 * the user; an empty native_ marks a failure and leaves Path() empty.
 */
#include "frameweaver/cli/WorkFolder.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include "common/PathUtil.h"

namespace fs = std::filesystem;

WorkFolder::WorkFolder(const std::string& keep) : keep_(!keep.empty()) {
  std::error_code error;
  if (keep_) {
    fs::create_directories(keep, error);
    if (!error) native_ = keep;
  } else {
    // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
    std::string pattern = (fs::temp_directory_path(error) / "fwworkXXXXXX").string();
    if (!error && ::mkdtemp(pattern.data()) != nullptr) native_ = pattern;
  }
  if (!native_.empty()) path_ = ProgramPath(native_);
}

WorkFolder::~WorkFolder() {
  std::error_code ignored;
  if (!keep_ && !native_.empty()) fs::remove_all(native_, ignored);
}
