#pragma once
// The service's file folder. Every file is stored under a name the service makes itself (32
// random hexadecimal digits and an extension), so a sent name can never reach the file
// system and an address cannot be guessed. The names stored are listed in the folder's index
// file (replaced whole at each change), so after a restart the same files are served and
// deleted; whatever else lies in the folder is never served or deleted.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

class FileStore {
 public:
  // folder must exist; publicBase is the address under which the service is reached
  // ("http://127.0.0.1:8080"), without a final "/". The index of an earlier run is read; a
  // name in it whose file is gone (or no longer a plain file) is dropped.
  FileStore(std::filesystem::path folder, std::string publicBase);

  // The index file in the folder (there while something is stored); its name is never one
  // of a stored file.
  static constexpr const char* INDEX_FILE = ".index";

  // Moves a finished file of the folder's work area in under a new name with the extension
  // (lower case letters and digits, 1 to 4 of them, else "bin"); the name, or nothing when
  // it could not be moved or listed.
  std::optional<std::string> Adopt(const std::filesystem::path& file, std::string_view extension);

  // The download address of a stored name.
  std::string AddressOf(const std::string& name) const;
  // The stored name an address of this service points at, when it has that form.
  std::optional<std::string> NameOfAddress(std::string_view address) const;

  // The path of a file the service stored and has not deleted.
  std::optional<std::filesystem::path> PathOf(std::string_view name) const;
  // Deletes a stored file; false when there is none by that name.
  bool Remove(std::string_view name);

  // A private folder for files in the making (the conversion's input and output).
  std::filesystem::path WorkFolder() const { return folder_ / ".work"; }
  std::string NewName() const;

  static bool IsStoredName(std::string_view name);
  static std::string SafeExtension(std::string_view extension);

 private:
  void LoadIndex();
  // Writes the index of stored_ (the mutex held); false when it could not be written.
  bool SaveIndex() const;
  // Lists a file just put in place; when the index cannot take it, the file goes again.
  std::optional<std::string> Enter(std::string name);

  std::filesystem::path folder_;
  std::string publicBase_;
  mutable std::mutex mutex_;
  std::set<std::string> stored_;
};
