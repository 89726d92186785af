#include "tools/fwservice/LocalIndex.h"

#include <fstream>
#include <span>
#include <system_error>

#include "common/FileUtil.h"
#include "common/PathUtil.h"
#include "tools/fwservice/FileStore.h"

namespace fs = std::filesystem;

LocalIndex::LocalIndex(fs::path folder) : folder_(std::move(folder)) {
  std::ifstream index(folder_ / INDEX_FILE);
  std::string name;
  while (std::getline(index, name)) {
    std::error_code error;
    // Only names of our form that still name a plain file of the folder.
    if (FileStore::IsStoredName(name) && fs::is_regular_file(fs::symlink_status(folder_ / name, error))) {
      stored_.insert(name);
    }
  }
}

bool LocalIndex::Save() const {
  std::error_code error;
  // Nothing stored, nothing listed: a folder left empty stays empty.
  if (stored_.empty()) return fs::remove(folder_ / INDEX_FILE, error) || !error;
  std::string text;
  for (const std::string& name : stored_) text += name + "\n";
  auto path = ProgramPath((folder_ / INDEX_FILE).string());
  return path && WriteFileQuiet(*path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

bool LocalIndex::Add(const std::string& name) {
  std::lock_guard lock(mutex_);
  stored_.insert(name);
  if (Save()) return true;
  stored_.erase(name);
  return false;
}

std::optional<bool> LocalIndex::Contains(const std::string& name) {
  std::lock_guard lock(mutex_);
  return stored_.contains(name);
}

void LocalIndex::Remove(const std::string& name) {
  std::lock_guard lock(mutex_);
  if (stored_.erase(name) > 0) Save();  // a name left listed for a gone file is dropped at the next start
}
