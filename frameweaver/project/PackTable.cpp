/*
 * Finds where the entries of an archive lie and judges whether a stored name can be written into a
 * folder. ReadPackTable gets its bytes through a callback, so the archive may be in memory or in a
 * file. It reads the count, the block of names and then each size field, stepping over the
 * contents, and fills the caller's table only when the whole chain fits.
 */
#include "frameweaver/project/PackTable.h"

#include <sys/stat.h>

#include <climits>
#include <cstring>

#include "common/PathUtil.h"
#include "frameweaver/project/PackData.h"

namespace {

// Every entry is written to a temporary name first: the name plus ".partXXXXXX".
constexpr size_t TEMPORARY_SUFFIX = 11;

// Puts the number together byte by byte, so the result does not depend on the machine's byte
// order.
uint32_t Le32(const uint8_t* at) {
  return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

}  // namespace

bool ReadPackTable(uint64_t archiveLength, const ArchiveBytes& read, std::vector<PackEntryPlace>& table,
                   std::string& problem) {
  table.clear();
  uint8_t countField[4];
  if (!read(0, countField)) {
    problem = "アーカイブが空です。";
    return false;
  }
  uint32_t count = Le32(countField);
  // Checked before the names are allocated, which limits that buffer to 256 * 260 = 66560 bytes.
  if (count > CPackData::MAX_ENTRIES) {
    problem = "アーカイブのファイル数(" + std::to_string(count) + ")が256を超えています。";
    return false;
  }
  const std::string pastEnd = "アーカイブのデータがファイルの終わりを超えています。";
  std::vector<uint8_t> names(CPackData::NAME_FIELD * count);
  if (!read(4, names)) {
    problem = pastEnd;
    return false;
  }
  std::vector<PackEntryPlace> entries(count);
  for (uint32_t i = 0; i < count; ++i) {
    const char* text = reinterpret_cast<const char*>(names.data() + CPackData::NAME_FIELD * i);
    // strnlen stops at the end of the field, so a result of 260 means that no NUL was found.
    size_t length = ::strnlen(text, CPackData::NAME_FIELD);
    if (length == CPackData::NAME_FIELD) {
      problem = "アーカイブのファイル名が終わっていません。";
      return false;
    }
    entries[i].name.assign(text, length);
  }
  // With two entries the first size field is at 4 + 520 = 524. If that entry has 10 bytes, they
  // start at 528 and the next size field is at 538.
  uint64_t position = 4 + names.size();
  for (PackEntryPlace& entry : entries) {
    uint8_t sizeField[4];
    if (!read(position, sizeField)) {
      problem = pastEnd;
      return false;
    }
    entry.size = Le32(sizeField);
    entry.offset = position + 4;
    // The sum is made in 64 bits, so a large 32-bit size cannot wrap round and pass the check
    // below.
    position = entry.offset + entry.size;
    if (position > archiveLength) {
      problem = pastEnd;
      return false;
    }
  }
  table = std::move(entries);
  return true;
}

std::string PackEntryNameProblem(const std::string& folder, const std::string& name) {
  if (!IsPlainFileName(name)) return "アーカイブに使えないファイル名があります。[" + name + "]";
  auto nativeName = NativePath(name);
  auto nativePath = NativePath(JoinPath(folder, name));
  // PATH_MAX counts the terminating NUL and NAME_MAX does not, hence >= here and > for the name.
  if (!nativeName || !nativePath || nativeName->size() + TEMPORARY_SUFFIX > NAME_MAX ||
      nativePath->size() + TEMPORARY_SUFFIX >= PATH_MAX) {
    return "アーカイブのファイル名が長すぎます。[" + name + "]";
  }
  struct stat info {};
  // lstat describes a link itself and not its target, so a link passes even when it points to a
  // folder.
  if (::lstat(nativePath->c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
    return "展開先に同じ名前のフォルダなどがあるため書き込めません。[" + name + "]";
  }
  return {};
}
