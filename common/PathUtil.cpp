/*
 * Cuts, joins and converts path texts without changing anything on disk. Splitting, joining and
 * the plain-name test share one separator scan that steps over double-byte characters. Functions
 * that need the file system go through NativePath first and bring the result back through
 * ProgramPath, and either conversion can end in an empty result.
 */
#include "common/PathUtil.h"

#include <filesystem>
#include <system_error>

#include "common/GeneralError.h"
#include "platform/text/Cp932.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Position of the last separator that is not the trail byte of a double-byte character.
std::string_view::size_type LastSeparator(std::string_view path) {
  auto last = std::string_view::npos;
  // The scan must run forward: from the end, 0x5C after 0x83 cannot be told from a real backslash
  // without knowing where characters begin. A lead byte at the very end has no partner and is not
  // skipped.
  for (std::string_view::size_type i = 0; i < path.size(); ++i) {
    if (platform::IsCp932LeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size()) {
      ++i;  // skip the trail byte
    } else if (IsSeparator(path[i])) {
      last = i;
    }
  }
  return last;
}

}  // namespace

std::string FileNameOf(std::string_view path) {
  auto sep = LastSeparator(path);
  return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

std::optional<std::string> FolderOf(std::string_view path) {
  auto sep = LastSeparator(path);
  if (sep == std::string_view::npos) {
    auto current = CurrentFolder();
    if (!current) ShowGeneralError(GENE_NO_CURRENT_FOLDER);
    return current;
  }
  // Cutting at position 0 would leave an empty folder, so the root separator itself is kept.
  if (sep == 0) return std::string(path.substr(0, 1));
  return std::string(path.substr(0, sep));
}

std::string StripExtension(std::string_view path) {
  // A plain byte search is enough here, as 0x2E never occurs as a trail byte in code page 932.
  auto dot = path.rfind('.');
  return std::string(dot == std::string_view::npos ? path : path.substr(0, dot));
}

std::string LowerExtension(std::string_view path) {
  auto dot = path.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string ext(path.substr(dot + 1));
  for (size_t i = 0; i < ext.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(ext[i]);
    if (platform::IsCp932LeadByte(c)) {
      ++i;  // a trail byte in A-Z is part of a character, not a letter
    } else if (c >= 'A' && c <= 'Z') {
      ext[i] = static_cast<char>(c - 'A' + 'a');
    }
  }
  return ext;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string joined(folder);
  // The folder is not empty here, so size() - 1 cannot wrap. A folder whose last character merely
  // has 0x5C as its trail byte still gets a "/".
  bool endsWithSeparator = LastSeparator(folder) == folder.size() - 1;
  if (!endsWithSeparator) joined += '/';
  joined += name;
  return joined;
}

bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         LastSeparator(name) == std::string_view::npos;
}

std::optional<std::string> NativePath(std::string_view path) { return platform::Cp932ToUtf8(path); }

std::optional<std::string> ProgramPath(std::string_view nativePath) {
  return platform::Utf8ToCp932(nativePath);
}

std::optional<std::string> CurrentFolder() {
  std::error_code error;
  auto current = std::filesystem::current_path(error);
  if (error) return std::nullopt;
  return ProgramPath(current.string());
}

std::optional<std::string> AbsolutePath(std::string_view path) {
  auto native = NativePath(path);
  if (!native) return std::nullopt;
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(*native, error);
  // Only this failure shows a message; a path that fails either conversion gives an empty result
  // quietly.
  if (error) {
    ShowGeneralError(GENE_NO_CURRENT_FOLDER);
    return std::nullopt;
  }
  // The folding works on the text alone: "/a/b/../c" becomes "/a/c" without asking whether b is a
  // link.
  return ProgramPath(absolute.lexically_normal().string());
}
