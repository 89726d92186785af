/*
 * Builds the whole list in the constructor: the folder's own files first, then those of each
 * direct subfolder, all gathered in names_ by AddFiles. Names from the file system pass through
 * ProgramPath, and one that it cannot convert is skipped.
 */
#include "common/FileList.h"

#include <filesystem>
#include <system_error>

#include "common/PathUtil.h"
#include "common/Wildcard.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t MAX_NAME_BYTES = 259;

// The entries of a folder in the file system's order, or none when it cannot be read.
std::vector<fs::directory_entry> EntriesOf(const std::string& folder) {
  std::vector<fs::directory_entry> entries;
  auto native = NativePath(folder);
  if (!native) return entries;
  std::error_code error;
  // An error ends the walk without throwing, and the entries read so far are kept.
  for (fs::directory_iterator it(*native, error), end; !error && it != end; it.increment(error)) {
    entries.push_back(*it);
  }
  return entries;
}

}  // namespace

CFileList::CFileList(const std::string& folder, const std::string& pattern, bool subfolders)
    : folder_(folder) {
  AddFiles("", pattern);
  if (!subfolders) return;
  for (const fs::directory_entry& entry : EntriesOf(folder_)) {
    std::error_code error;
    if (!entry.is_directory(error)) continue;
    // The pattern is not applied to subfolder names, only to the files inside them.
    if (auto name = ProgramPath(entry.path().filename().string())) AddFiles(*name, pattern);
  }
}

void CFileList::AddFiles(const std::string& subfolder, const std::string& pattern) {
  for (const fs::directory_entry& entry : EntriesOf(JoinPath(folder_, subfolder))) {
    // The limit counts the names of all folders together, so once it is reached later subfolders
    // add nothing.
    if (static_cast<int>(names_.size()) >= MAX_NAMES) return;
    std::error_code error;
    if (entry.is_directory(error)) continue;
    auto name = ProgramPath(entry.path().filename().string());
    if (!name || !MatchesWildcard(*name, pattern)) continue;
    std::string listed = JoinPath(subfolder, *name);
    if (listed.size() <= MAX_NAME_BYTES) names_.push_back(std::move(listed));
  }
}
