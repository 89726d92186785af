#pragma once
// Writes the files of a packed project's archive into a folder straight from the packed
// file, holding one entry in memory at a time.

#include <cstdint>
#include <string>
#include <vector>

#include "frameweaver/project/PackTable.h"

// Writes every entry of the table (its offsets counted from archiveOffset of the file at
// path) to folder/name, replacing files of that name. All or nothing: each entry goes to a
// temporary name beside its target, and only when all are whole are they renamed into
// place; after a failure the temporary files, and the folder when this call made it, are
// gone again. False, with problem set, on a failure.
bool ExtractPackedEntries(const std::string& path, uint64_t archiveOffset, const std::vector<PackEntryPlace>& table,
                          const std::string& folder, std::string& problem);
