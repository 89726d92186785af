#pragma once
// The service's file folder. Every file is stored under a name the service makes itself (32
// random hexadecimal digits and an extension), so a sent name can never reach the file
// system and an address cannot be guessed. Only the names in the index are served and
// deleted; whatever else lies in the folder is never touched.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tools/fwservice/StoredIndex.h"

class FileStore {
 public:
  // folder must exist, and workFolder (where files are made before they are stored) must
  // be a folder in it; publicBase is the address under which the service is reached
  // ("http://127.0.0.1:8080"), without a final "/".
  FileStore(std::filesystem::path folder, std::filesystem::path workFolder, std::string publicBase,
            StoredIndex& index);

  // Moves a finished file of the work folder in under a new name with the extension (lower
  // case letters and digits, 1 to 4 of them, else "bin"); the name, or nothing when it
  // could not be moved or listed.
  std::optional<std::string> Adopt(const std::filesystem::path& file, std::string_view extension);

  // The download address of a stored name.
  std::string AddressOf(const std::string& name) const;
  // The stored name an address of this service points at, when it has that form.
  std::optional<std::string> NameOfAddress(std::string_view address) const;

  enum class Found { Yes, No, IndexUnreachable };
  // Whether a name is a file the service stored and has not deleted; path gets its path.
  Found Find(std::string_view name, std::filesystem::path& path) const;
  // Deletes a stored file: Yes when it was there and is gone.
  Found Remove(std::string_view name);

  const std::filesystem::path& WorkFolder() const { return workFolder_; }
  static std::string NewName();

  static bool IsStoredName(std::string_view name);
  static std::string SafeExtension(std::string_view extension);

 private:
  std::filesystem::path folder_;
  std::filesystem::path workFolder_;
  std::string publicBase_;
  StoredIndex& index_;
};
