#pragma once
// The stored names of a service on its own, in the index file of its data folder (replaced
// whole at each change), so that after a restart the same files are served and deleted.

#include <filesystem>
#include <mutex>
#include <set>
#include <string>

#include "tools/fwservice/StoredIndex.h"

class LocalIndex final : public StoredIndex {
 public:
  // The index file in the folder (there while something is stored); its name is never one
  // of a stored file.
  static constexpr const char* INDEX_FILE = ".index";

  // Reads the index of an earlier run; a name in it whose file is gone (or no longer a plain
  // file) is dropped.
  explicit LocalIndex(std::filesystem::path folder);

  bool Add(const std::string& name) override;
  std::optional<bool> Contains(const std::string& name) override;
  void Remove(const std::string& name) override;

 private:
  // Writes the index of stored_ (the mutex held); false when it could not be written.
  bool Save() const;

  std::filesystem::path folder_;
  mutable std::mutex mutex_;
  std::set<std::string> stored_;
};
