#pragma once
// The rows of a file dialog's filter text "label|*.a;*.b|label|*.c|" and which row a typed
// file name belongs to: a name that ends in a row's extension is of that row's kind, whatever
// row the dialog showed.

#include <string>
#include <vector>

namespace platform {

struct FileFilterRow {
  std::string label;
  std::vector<std::string> extensions;  // lower case, without the dot
};

std::vector<FileFilterRow> ParseFileFilter(const std::string& filter);

// The 1-based row whose extension the path ends in (the shown row first when several
// match), or 0 when none does.
int FilterRowOfPath(const std::vector<FileFilterRow>& rows, const std::string& path, int shownRow);

}  // namespace platform
