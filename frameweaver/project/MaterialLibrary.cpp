/*
 * Lists the library folder once per file pattern, gathers the names in one vector and sorts them
 * together, so pictures and sounds end up mixed by name, not grouped by kind.
 */
#include "frameweaver/project/MaterialLibrary.h"

#include <algorithm>
#include <cctype>

#include "common/FileList.h"
#include "common/PathUtil.h"

namespace {

bool LessIgnoringCase(const std::string& a, const std::string& b) {
  // tolower is undefined for negative values other than EOF, and bytes of Japanese names can be
  // negative as char, hence the casts.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

std::string MaterialLibraryFolder(const std::string& programFolder) {
  return JoinPath(programFolder, MATERIAL_LIBRARY_FOLDER);
}

std::vector<std::string> MaterialLibraryNames(const std::string& programFolder) {
  std::vector<std::string> names;
  // Photos of the kinds phones and the web give are offered too; choosing one converts it.
  for (const char* pattern : {"*.jpg", "*.heic", "*.heif", "*.avif", "*.webp", "*.mp3"}) {
    CFileList files(MaterialLibraryFolder(programFolder), pattern, false);
    for (int i = 0; i < files.Count(); ++i) names.push_back(files.Name(i));
  }
  // Stable, so names that differ only in case keep the order in which they were listed.
  std::stable_sort(names.begin(), names.end(), LessIgnoringCase);
  return names;
}
