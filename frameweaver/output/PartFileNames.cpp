/*
 * Scans the target's folder once and picks out part files by name alone; the target itself need
 * not exist.
 */
#include "frameweaver/output/PartFileNames.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace {

constexpr size_t SUFFIX_LETTERS = 6;

}  // namespace

std::vector<std::filesystem::path> PartFilesOf(const std::string& target) {
  std::filesystem::path path(target);
  std::string prefix = path.filename().string() + ".part";
  std::vector<std::filesystem::path> parts;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(path.parent_path().empty() ? "." : path.parent_path(),
                                                               error)) {
    std::string name = entry.path().filename().string();
    // The length is compared first, so the suffix range stays within the name: for show.mp4,
    // show.mp4.partA1b2C3 matches, show.mp4.part12 is too short.
    bool part = name.size() == prefix.size() + SUFFIX_LETTERS && name.rfind(prefix, 0) == 0 &&
                std::all_of(name.begin() + static_cast<ptrdiff_t>(prefix.size()), name.end(),
                            [](unsigned char c) { return std::isalnum(c) != 0; });
    if (part) parts.push_back(entry.path());
  }
  return parts;
}
