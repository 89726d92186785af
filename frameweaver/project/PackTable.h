#pragma once
// The entry table of a packed project's archive, read without holding the files' bytes:
// where each entry lies and whether its name can be written into a folder.
//   m (4 bytes), m names of 260 bytes each, then for each file its size (4 bytes) and bytes.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

struct PackEntryPlace {
  std::string name;     // as stored, code page 932
  uint64_t offset = 0;  // of the entry's bytes, from the start of the archive
  uint32_t size = 0;
};

// Fills out with the archive's bytes from offset on; false when they are not all there.
using ArchiveBytes = std::function<bool(uint64_t offset, std::span<uint8_t> out)>;

// Reads the table of an archive of archiveLength bytes. A damaged archive (no count, more
// than 256 files, a name without its end, sizes past the end) is refused: false, problem
// says why.
bool ReadPackTable(uint64_t archiveLength, const ArchiveBytes& read, std::vector<PackEntryPlace>& table,
                   std::string& problem);

// Why an entry of this name cannot be written into folder (a name that would leave it, one
// too long for the file system with the temporary suffix of the write, one of a folder or
// other non-file already there), or empty when it can.
std::string PackEntryNameProblem(const std::string& folder, const std::string& name);
