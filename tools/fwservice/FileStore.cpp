#include "tools/fwservice/FileStore.h"

#include <fstream>
#include <random>
#include <system_error>
#include <vector>

#include "common/FileUtil.h"
#include "common/PathUtil.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t ID_DIGITS = 32;

}  // namespace

FileStore::FileStore(fs::path folder, std::string publicBase)
    : folder_(std::move(folder)), publicBase_(std::move(publicBase)) {
  LoadIndex();
}

void FileStore::LoadIndex() {
  std::ifstream index(folder_ / INDEX_FILE);
  std::string name;
  while (std::getline(index, name)) {
    std::error_code error;
    // Only names of our form that still name a plain file of the folder.
    if (IsStoredName(name) && fs::is_regular_file(fs::symlink_status(folder_ / name, error))) stored_.insert(name);
  }
}

bool FileStore::SaveIndex() const {
  std::error_code error;
  // Nothing stored, nothing listed: a folder left empty stays empty.
  if (stored_.empty()) return fs::remove(folder_ / INDEX_FILE, error) || !error;
  std::string text;
  for (const std::string& name : stored_) text += name + "\n";
  auto path = ProgramPath((folder_ / INDEX_FILE).string());
  return path && WriteFileQuiet(*path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::optional<std::string> FileStore::Enter(std::string name) {
  std::lock_guard lock(mutex_);
  stored_.insert(name);
  if (SaveIndex()) return name;
  stored_.erase(name);
  std::error_code ignored;
  fs::remove(folder_ / name, ignored);
  return std::nullopt;
}

std::string FileStore::NewName() const {
  static thread_local std::random_device device;
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string name;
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
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return "bin";
    safe += c;
  }
  return safe.empty() || safe.size() > 4 ? "bin" : safe;
}

bool FileStore::IsStoredName(std::string_view name) {
  if (name.size() < ID_DIGITS + 2 || name[ID_DIGITS] != '.') return false;
  for (size_t i = 0; i < ID_DIGITS; ++i) {
    char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  std::string_view extension = name.substr(ID_DIGITS + 1);
  return extension.size() <= 4 && SafeExtension(extension) == extension;
}

std::optional<std::string> FileStore::Adopt(const fs::path& file, std::string_view extension) {
  std::string name = NewName() + "." + SafeExtension(extension);
  std::error_code error;
  if (fs::exists(folder_ / name, error)) return std::nullopt;
  fs::rename(file, folder_ / name, error);
  if (error) return std::nullopt;
  return Enter(std::move(name));
}

std::string FileStore::AddressOf(const std::string& name) const { return publicBase_ + "/files/" + name; }

std::optional<std::string> FileStore::NameOfAddress(std::string_view address) const {
  std::string prefix = publicBase_ + "/files/";
  if (!address.starts_with(prefix)) return std::nullopt;
  std::string_view name = address.substr(prefix.size());
  if (!IsStoredName(name)) return std::nullopt;
  return std::string(name);
}

std::optional<fs::path> FileStore::PathOf(std::string_view name) const {
  if (!IsStoredName(name)) return std::nullopt;
  {
    std::lock_guard lock(mutex_);
    if (!stored_.contains(std::string(name))) return std::nullopt;
  }
  fs::path path = folder_ / std::string(name);
  std::error_code error;
  // A link in the folder is not one of ours.
  if (!fs::is_regular_file(fs::symlink_status(path, error))) return std::nullopt;
  return path;
}

bool FileStore::Remove(std::string_view name) {
  auto path = PathOf(name);
  if (!path) return false;
  std::lock_guard lock(mutex_);
  // Whoever takes the name out of the list deletes the file; a second request finds nothing.
  if (stored_.erase(std::string(name)) == 0) return false;
  std::error_code error;
  bool removed = fs::remove(*path, error) && !error;
  // The file goes first: an index written after a failed removal would orphan it.
  if (!removed) {
    stored_.insert(std::string(name));
    return false;
  }
  SaveIndex();  // a name left listed for a gone file is dropped at the next start
  return true;
}
