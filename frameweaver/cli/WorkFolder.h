#pragma once
// A folder for a command's work files: one the user named, which is kept, or a fresh private
// one that is removed with everything in it when the command ends.

#include <optional>
#include <string>

class WorkFolder {
 public:
  // keep: a folder (UTF-8, as the command line gave it) to use and keep; empty for a fresh one.
  explicit WorkFolder(const std::string& keep = "");
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  // The folder as a program path; nothing when it could not be made or named.
  const std::optional<std::string>& Path() const { return path_; }

 private:
  bool keep_;
  std::string native_;
  std::optional<std::string> path_;
};
