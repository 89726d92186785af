#pragma once
// The files an output job makes outside its temp folder (the work AVI and WMV beside the
// output, the copies the phone converter works on, the result itself) while it is not done
// with them. Their names are kept in a list file in the temp folder, written before each file
// is, so that the next job removes what a job killed outright left half-made, and nothing a
// job did not write. Paths are code page 932 program paths.

#include <string>
#include <vector>

class UnfinishedFiles {
 public:
  explicit UnfinishedFiles(std::string listPath) : listPath_(std::move(listPath)) {}

  // Listed before the file is written.
  void Add(const std::string& path);
  // The job is done with the file: it stays where it is.
  void Keep(const std::string& path);
  // Removes every listed file that is there, and the part files beside it of a writer the
  // job stopped, then the list.
  void RemoveAll();
  // Removes the files a job that never reached its end left listed, the part files of
  // writers killed with it beside them, then their list.
  void RemoveLeftovers();

 private:
  void Save() const;

  std::string listPath_;
  std::vector<std::string> paths_;
};
