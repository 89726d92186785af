#pragma once
// A listing of the files of one folder that match a wildcard, in the order in which the file
// system returns them, optionally with the files one level down ("sub/name").

#include <string>
#include <vector>

class CFileList {
 public:
  static constexpr int MAX_NAMES = 4096;

  // Names that code page 932 cannot hold, or longer than 259 bytes, are left out.
  CFileList(const std::string& folder, const std::string& pattern, bool subfolders);

  const std::string& Folder() const { return folder_; }
  int Count() const { return static_cast<int>(names_.size()); }
  const std::string& Name(int index) const { return names_.at(static_cast<size_t>(index)); }

 private:
  // Adds the matching files of folder + subfolder, each name prefixed with the subfolder.
  void AddFiles(const std::string& subfolder, const std::string& pattern);

  std::string folder_;
  std::vector<std::string> names_;
};
