/*
 * Builds and reads a project's archive in memory. For writing, AddFile collects entries and Pack
 * turns them into bytes; for reading, the constructor takes the bytes, Unpack turns them into
 * entries and ExtractAll writes those to a folder. Entries and bytes are kept separately, so
 * Bytes() does not show an added file until Pack has run.
 */
#include "frameweaver/project/PackData.h"

#include <algorithm>

#include "common/ByteWriter.h"
#include "common/ClassMessage.h"
#include "common/FileUtil.h"
#include "common/PathUtil.h"
#include "frameweaver/project/PackTable.h"

CPackData::CPackData(std::span<const uint8_t> archive) : bytes_(archive.begin(), archive.end()) {}

void CPackData::ErrorMsg(int code) { ShowClassMessage("CPackData::ErrorMsg", {}, code); }

bool CPackData::AddFile(const std::string& sourcePath, const std::string& storedName) {
  // The name needs at least one NUL in its field: 259 bytes fit, 260 do not. Pack relies on this,
  // as its count of filling zeros would otherwise wrap below zero.
  if (entries_.size() >= MAX_ENTRIES || storedName.size() >= NAME_FIELD) {
    ErrorMsg();
    return false;
  }
  Entry entry{storedName, {}};
  uint32_t size = GetFileSize32(sourcePath);
  if (!ReadWholeFile(sourcePath, entry.data)) return false;
  // The size was asked before reading, so a file whose length changed in between is refused.
  if (entry.data.size() != size) {
    ErrorMsg();
    return false;
  }
  entries_.push_back(std::move(entry));
  return true;
}

void CPackData::Pack() {
  ByteWriter out;
  out.LE32(static_cast<uint32_t>(entries_.size()));  // m
  for (const Entry& entry : entries_) {              // names, NUL-filled fields
    out.Text(entry.name);
    out.Zeros(NAME_FIELD - entry.name.size());
  }
  for (const Entry& entry : entries_) {              // size, then the bytes
    out.LE32(static_cast<uint32_t>(entry.data.size()));
    out.Bytes(entry.data);
  }
  bytes_ = out.Take();
}

bool CPackData::Unpack(std::string& problem) {
  entries_.clear();
  std::vector<PackEntryPlace> table;
  auto read = [this](uint64_t offset, std::span<uint8_t> out) {
    // Comparing with the bytes left after offset avoids a sum that could overflow.
    if (offset > bytes_.size() || out.size() > bytes_.size() - offset) return false;
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
    return true;
  };
  if (!ReadPackTable(bytes_.size(), read, table, problem)) return false;
  std::vector<Entry> entries;
  for (const PackEntryPlace& place : table) {
    // ReadPackTable has checked that every entry ends within bytes_, so both iterators stay in
    // range.
    auto from = bytes_.begin() + static_cast<std::ptrdiff_t>(place.offset);
    entries.push_back({place.name, std::vector<uint8_t>(from, from + place.size)});
  }
  entries_ = std::move(entries);
  return true;
}

bool CPackData::ExtractAll(const std::string& folder, std::string& problem) const {
  for (const Entry& entry : entries_) {
    problem = PackEntryNameProblem(folder, entry.name);
    if (!problem.empty()) return false;
  }
  for (const Entry& entry : entries_) {
    std::string path = JoinPath(folder, entry.name);
    if (!WriteFileQuiet(path, entry.data)) {
      problem = path + "に書き込めませんでした。";
      return false;
    }
  }
  return true;
}
