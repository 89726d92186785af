#pragma once
// Whole-file reads and writes for both programs. Paths are code page 932. Failures are shown
// through the general error table where they happen; callers only see true or false.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

// True when the path names a file that can be opened for reading (a folder is not a file).
bool FileExists(const std::string& path);

// The size from the directory entry; 0 for a folder or a missing file. A file of 4 GB or
// more reports general error 0x0100000D and gives 0.
uint32_t GetFileSize32(const std::string& path);

// Reads the file into data. When it cannot be opened: a box with the path, then general
// error 0x01000007, and false. When it holds more than maxBytes: data keeps the first
// maxBytes, general error 0x0100000A, and false.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data,
                   size_t maxBytes = std::numeric_limits<size_t>::max());
// The same without any message.
bool ReadFileQuiet(const std::string& path, std::vector<uint8_t>& data,
                   size_t maxBytes = std::numeric_limits<size_t>::max());

// Reads exactly buffer.size() bytes from offset on; false, with no message, when the file
// cannot be opened or ends before.
bool ReadFileRange(const std::string& path, uint64_t offset, std::span<uint8_t> buffer);

// The size of a regular file of any length; nothing, with no message, for anything else.
std::optional<uint64_t> RegularFileSize(const std::string& path);

// Reads exactly buffer.size() bytes. Cannot open: 0x01000007. Fewer bytes: 0x0100000A, and
// the buffer keeps what was read in front of what it held. False in both cases.
bool ReadExact(const std::string& path, std::span<uint8_t> buffer);

// Creates or replaces the file with exactly these bytes. The bytes go to a temporary file
// beside it first, so a failed write leaves the old file as it was. Failure: 0x01000007.
bool WriteWholeFile(const std::string& path, std::span<const uint8_t> data);

// The same without any message.
bool WriteFileQuiet(const std::string& path, std::span<const uint8_t> data);

// Creates the file only when no file of that name exists (never replacing one); a file whose
// bytes do not all arrive is removed again. False, with no message, otherwise.
bool WriteNewFile(const std::string& path, std::span<const uint8_t> data);

// A new file of a name of its own, folder/stem + six characters + extension, in the folder
// (made when missing); its path, or nothing.
std::optional<std::string> WriteUniqueFile(const std::string& folder, const std::string& stem,
                                           const std::string& extension, std::span<const uint8_t> data);

// Copies a file of any size, replacing the target; false (no message) when it cannot.
bool CopyWholeFile(const std::string& from, const std::string& to);

// Gives a file a new name in the same file system, replacing any file of that name in one
// step; false (nothing changed) when it cannot.
bool RenameFile(const std::string& from, const std::string& to);

// Removes a file; false when it was not there or could not be removed.
bool RemoveFile(const std::string& path);

// Gives an existing file a second name, replacing any file of that name; for files that are
// written once and only read afterwards. False (nothing changed) when the file system cannot.
bool LinkFile(const std::string& existing, const std::string& path);

// What tells two names of one file apart from two files: equal for names of the same file.
struct FileIdentity {
  uint64_t device;
  uint64_t inode;
  bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> IdentityOf(const std::string& path);

// What changes when a file's content is written or the file is replaced: its size and the
// times of its last write and last status change, in nanoseconds.
struct FileVersion {
  uint64_t size;
  int64_t modified_ns;
  int64_t changed_ns;
  bool operator==(const FileVersion&) const = default;
};
std::optional<FileVersion> VersionOf(const std::string& path);

// Deletes the files of the pattern's folder whose names match its wildcard name part.
void DeleteFiles(const std::string& pattern);
