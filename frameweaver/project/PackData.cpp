#include "frameweaver/project/PackData.h"

#include <cstring>

#include "common/ByteReader.h"
#include "common/ByteWriter.h"
#include "common/ClassMessage.h"
#include "common/FileUtil.h"
#include "common/PathUtil.h"

CPackData::CPackData(std::span<const uint8_t> archive) : bytes_(archive.begin(), archive.end()) {}

void CPackData::ErrorMsg(int code) { ShowClassMessage("CPackData::ErrorMsg", {}, code); }

bool CPackData::AddFile(const std::string& sourcePath, const std::string& storedName) {
  if (entries_.size() >= MAX_ENTRIES || storedName.size() >= NAME_FIELD) {
    ErrorMsg();
    return false;
  }
  Entry entry{storedName, {}};
  uint32_t size = GetFileSize32(sourcePath);
  if (!ReadWholeFile(sourcePath, entry.data)) return false;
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
  ByteReader in(bytes_);
  uint32_t count = in.LE32();
  if (!in.Ok()) {
    problem = "アーカイブが空です。";
    return false;
  }
  if (count > MAX_ENTRIES) {
    problem = "アーカイブのファイル数(" + std::to_string(count) + ")が256を超えています。";
    return false;
  }
  std::vector<Entry> entries(count);
  for (Entry& entry : entries) {
    auto field = in.Bytes(NAME_FIELD);
    if (!in.Ok()) break;
    const char* text = reinterpret_cast<const char*>(field.data());
    size_t length = ::strnlen(text, NAME_FIELD);
    if (length == NAME_FIELD) {
      problem = "アーカイブのファイル名が終わっていません。";
      return false;
    }
    entry.name.assign(text, length);
  }
  for (Entry& entry : entries) {
    uint32_t size = in.LE32();
    auto data = in.Bytes(size);
    if (!in.Ok()) break;
    entry.data.assign(data.begin(), data.end());
  }
  if (!in.Ok()) {
    problem = "アーカイブのデータがファイルの終わりを超えています。";
    return false;
  }
  entries_ = std::move(entries);
  return true;
}

bool CPackData::ExtractAll(const std::string& folder, std::string& problem) const {
  for (const Entry& entry : entries_) {
    if (!IsPlainFileName(entry.name)) {
      problem = "アーカイブに使えないファイル名があります。[" + entry.name + "]";
      return false;
    }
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
