/*
 * Keeps files in one folder beside an index of their names, and the two must agree for a file to
 * be reachable. Adopt moves a finished file in and lists it; Find asks the index and then the
 * disk; Remove builds on Find and takes the file away before its name. Names and addresses from
 * outside pass IsStoredName before they become part of a path.
 */
#include "tools/fwservice/FileStore.h"

#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr size_t ID_DIGITS = 32;

}  // namespace

FileStore::FileStore(fs::path folder, fs::path workFolder, std::string publicBase, StoredIndex& index)
    : folder_(std::move(folder)), workFolder_(std::move(workFolder)), publicBase_(std::move(publicBase)),
      index_(index) {}

std::string FileStore::NewName() {
  static thread_local std::random_device device;
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string name;
  // One 32-bit draw gives eight digits of four bits each, so four draws fill the 32.
  for (size_t i = 0; i < ID_DIGITS; i += 8) {
    uint32_t bits = device();
    for (int k = 0; k < 8; ++k, bits >>= 4) name += DIGITS[bits & 0xF];
  }
  return name;
}

std::string FileStore::SafeExtension(std::string_view extension) {
  std::string safe;
  for (char c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // One character out of range replaces the whole extension: "MP4" becomes "mp4", but "a-b"
    // becomes "bin".
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return "bin";
    safe += c;
  }
  return safe.empty() || safe.size() > 4 ? "bin" : safe;
}

bool FileStore::IsStoredName(std::string_view name) {
  // The 2 stands for the dot and at least one character of extension. The length is tested first,
  // so that reading name[ID_DIGITS] stays in range.
  if (name.size() < ID_DIGITS + 2 || name[ID_DIGITS] != '.') return false;
  for (size_t i = 0; i < ID_DIGITS; ++i) {
    char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  std::string_view extension = name.substr(ID_DIGITS + 1);
  // An extension is valid when SafeExtension leaves it as it is, which rules out capitals, dots
  // and slashes.
  return extension.size() <= 4 && SafeExtension(extension) == extension;
}

std::optional<std::string> FileStore::Adopt(const fs::path& file, std::string_view extension) {
  std::string name = NewName() + "." + SafeExtension(extension);
  std::error_code error;
  // A rename would replace a file already there, so a taken name is given up first.
  if (fs::exists(folder_ / name, error)) return std::nullopt;
  fs::rename(file, folder_ / name, error);
  if (error) return std::nullopt;
  // The name is listed only once the file is in place, so no listed name waits for its file.
  if (index_.Add(name)) return name;
  // A file the index cannot list would never be served nor deleted.
  fs::remove(folder_ / name, error);
  return std::nullopt;
}

std::string FileStore::AddressOf(const std::string& name) const { return publicBase_ + "/files/" + name; }

std::optional<std::string> FileStore::NameOfAddress(std::string_view address) const {
  std::string prefix = publicBase_ + "/files/";
  if (!address.starts_with(prefix)) return std::nullopt;
  std::string_view name = address.substr(prefix.size());
  if (!IsStoredName(name)) return std::nullopt;
  return std::string(name);
}

FileStore::Found FileStore::Find(std::string_view name, fs::path& path) const {
  if (!IsStoredName(name)) return Found::No;
  std::optional<bool> listed = index_.Contains(std::string(name));
  // An index without an answer is kept apart from a name that is not listed, so callers can report
  // an outage instead of a missing file.
  if (!listed) return Found::IndexUnreachable;
  if (!*listed) return Found::No;
  path = folder_ / std::string(name);
  std::error_code error;
  // A link in the folder is not one of ours.
  return fs::is_regular_file(fs::symlink_status(path, error)) ? Found::Yes : Found::No;
}

FileStore::Found FileStore::Remove(std::string_view name) {
  fs::path path;
  Found found = Find(name, path);
  if (found != Found::Yes) return found;
  // Of two deletions at once only one removes the file. The name goes after its file: a
  // deletion cut short leaves a listed name that is never served, not a file nobody reaches.
  std::error_code error;
  if (!fs::remove(path, error) || error) return Found::No;
  index_.Remove(std::string(name));
  return Found::Yes;
}
