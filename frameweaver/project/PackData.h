#pragma once
// The archive inside a packed project file: the pictures and sounds of the scenes.
//   m (4 bytes), m names of 260 bytes each, then for each file its size (4 bytes) and bytes.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CPackData {
 public:
  static constexpr size_t MAX_ENTRIES = 256;
  static constexpr size_t NAME_FIELD = 260;

  struct Entry {
    std::string name;
    std::vector<uint8_t> data;
  };

  CPackData() = default;
  // Keeps a copy of archive bytes for Unpack.
  explicit CPackData(std::span<const uint8_t> archive);

  // Appends the whole content of the source file under the stored name. False, with a
  // message, when the file cannot be read whole or the table is full; nothing is appended.
  bool AddFile(const std::string& sourcePath, const std::string& storedName);
  // Serialises the entries into Bytes().
  void Pack();
  // Reads the entries back from the bytes. A damaged archive (more than 256 files, a name
  // without its end, sizes past the end) is refused: false, problem says why, no entries.
  bool Unpack(std::string& problem);
  // Writes every entry to folder/name, replacing files of that name. A name that cannot be
  // written there (PackEntryNameProblem) refuses the whole archive before anything is
  // written. False, with problem set, when something could not be written.
  bool ExtractAll(const std::string& folder, std::string& problem) const;

  const std::vector<Entry>& Entries() const { return entries_; }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

  static void ErrorMsg(int code = 0);

 private:
  std::vector<Entry> entries_;
  std::vector<uint8_t> bytes_;
};
