/*
 * Splits a filter text into rows of label and extensions, and finds the row a path belongs to by
 * its extension. Row numbers count from 1, which leaves 0 for no match. Both sides are
 * lower-cased, so "*.WAV" matches "a.wav".
 */
#include "platform/ui/FileFilter.h"

#include <algorithm>

namespace platform {
namespace {

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The extension after the last dot of the file name part; empty when there is none.
std::string LowerExtensionOf(const std::string& path) {
  // A dot in a folder name does not count: "/a.b/c" has its last slash at 4 and its last dot at 2,
  // so the result is empty.
  size_t name = path.find_last_of("/\\");
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || (name != std::string::npos && dot < name)) return {};
  return Lower(path.substr(dot + 1));
}

bool RowHas(const FileFilterRow& row, const std::string& extension) {
  return std::find(row.extensions.begin(), row.extensions.end(), extension) != row.extensions.end();
}

}  // namespace

std::vector<FileFilterRow> ParseFileFilter(const std::string& filter) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t bar = filter.find('|'); bar != std::string::npos; bar = filter.find('|', start)) {
    parts.push_back(filter.substr(start, bar - start));
    start = bar + 1;
  }
  if (start < filter.size()) parts.push_back(filter.substr(start));
  std::vector<FileFilterRow> rows;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty()) continue;
    FileFilterRow row{parts[i], {}};
    size_t from = 0;
    const std::string& patterns = parts[i + 1];
    // An empty pattern part still passes once, adds nothing and ends the loop with from at 1; its
    // row is kept without extensions.
    while (from <= patterns.size()) {
      size_t end = patterns.find(';', from);
      if (end == std::string::npos) end = patterns.size();
      std::string pattern = patterns.substr(from, end - from);
      if (pattern.rfind("*.", 0) == 0) row.extensions.push_back(Lower(pattern.substr(2)));
      from = end + 1;
    }
    rows.push_back(row);
  }
  return rows;
}

int FilterRowOfPath(const std::vector<FileFilterRow>& rows, const std::string& path, int shownRow) {
  std::string extension = LowerExtensionOf(path);
  if (extension.empty()) return 0;
  // When several rows share the extension, the shown row wins over an earlier one. A shownRow out
  // of range, such as 0, falls through to the search.
  if (shownRow >= 1 && shownRow <= static_cast<int>(rows.size()) &&
      RowHas(rows[static_cast<size_t>(shownRow - 1)], extension)) {
    return shownRow;
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    if (RowHas(rows[i], extension)) return static_cast<int>(i) + 1;
  }
  return 0;
}

}  // namespace platform
