#include "frameweaver/output/UnfinishedFiles.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <system_error>

#include "common/FileUtil.h"
#include "common/PathUtil.h"
#include "frameweaver/output/PartFileNames.h"

namespace {

// Each path followed by a NUL byte: a file name may hold any other byte.
std::vector<uint8_t> ListBytes(const std::vector<std::string>& paths) {
  std::vector<uint8_t> bytes;
  for (const std::string& path : paths) {
    bytes.insert(bytes.end(), path.begin(), path.end());
    bytes.push_back(0);
  }
  return bytes;
}

std::vector<std::string> ListPaths(const std::vector<uint8_t>& bytes) {
  std::vector<std::string> paths;
  auto start = bytes.begin();
  for (auto end = std::find(start, bytes.end(), 0); end != bytes.end(); end = std::find(start, bytes.end(), 0)) {
    if (end != start) paths.emplace_back(start, end);
    start = end + 1;
  }
  return paths;
}

// No list has any business being larger; a bigger file is no list of ours.
constexpr size_t LIST_LIMIT = 64 * 1024;

// A listed file, and the part file beside it that reelpress was writing it into when it was
// stopped with the job or killed with it: it never got to give the file its name.
void RemoveWithParts(const std::string& path) {
  RemoveFile(path);
  std::error_code error;
  if (auto native = NativePath(path)) {
    for (const auto& part : PartFilesOf(*native)) std::filesystem::remove(part, error);
  }
}

}  // namespace

void UnfinishedFiles::Add(const std::string& path) {
  if (std::find(paths_.begin(), paths_.end(), path) != paths_.end()) return;
  paths_.push_back(path);
  Save();
}

void UnfinishedFiles::Keep(const std::string& path) {
  auto end = std::remove(paths_.begin(), paths_.end(), path);
  if (end == paths_.end()) return;
  paths_.erase(end, paths_.end());
  Save();
}

void UnfinishedFiles::RemoveAll() {
  for (const std::string& path : paths_) RemoveWithParts(path);
  paths_.clear();
  RemoveFile(listPath_);
}

void UnfinishedFiles::RemoveLeftovers() {
  std::vector<uint8_t> bytes;
  if (ReadFileQuiet(listPath_, bytes, LIST_LIMIT)) {
    for (const std::string& path : ListPaths(bytes)) RemoveWithParts(path);
  }
  RemoveFile(listPath_);
}

void UnfinishedFiles::Save() const {
  if (paths_.empty()) {
    RemoveFile(listPath_);
  } else {
    WriteFileQuiet(listPath_, ListBytes(paths_));
  }
}
