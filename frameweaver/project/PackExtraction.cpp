/*
 * Extracts the entries of a packed file in two passes. The first reads each entry into a reused
 * buffer and writes it under a temporary name; the second renames the temporary files to their
 * final names. A failure in either pass deletes the temporary files before returning, and
 * MadeFolders then removes the folders it recorded if they are empty, unless Keep was called.
 */
#include "frameweaver/project/PackExtraction.h"

#include <filesystem>
#include <system_error>

#include "common/FileUtil.h"
#include "common/PathUtil.h"

namespace {

// The folders of the path that do not exist yet, the outermost first.
std::vector<std::filesystem::path> MissingFolders(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> missing;
  std::error_code error;
  // Climbs until a folder exists: when only /a is there, /a/b/c gives /a/b and then /a/b/c.
  for (std::filesystem::path at = folder; !at.empty() && !std::filesystem::exists(at, error);
       at = at.parent_path()) {
    missing.insert(missing.begin(), at);
    // A root is its own parent, so the climb would never end if the root did not exist.
    if (at == at.parent_path()) break;
  }
  return missing;
}

// Folders made for an extraction, removed again (when still empty) unless it succeeds.
class MadeFolders {
 public:
  bool Make(const std::string& folder) {
    auto native = NativePath(folder);
    if (!native) return false;
    // Must come before create_directories, after which no folder would be missing any more.
    made_ = MissingFolders(std::filesystem::path(*native).lexically_normal());
    std::error_code error;
    std::filesystem::create_directories(*native, error);
    return !error;
  }
  void Keep() { made_.clear(); }
  ~MadeFolders() {
    std::error_code ignored;
    // Innermost first, because a folder that still holds another cannot be removed. A folder with
    // files in it stays, and the error is ignored.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) std::filesystem::remove(*it, ignored);
  }

 private:
  std::vector<std::filesystem::path> made_;
};

}  // namespace

bool ExtractPackedEntries(const std::string& path, uint64_t archiveOffset, const std::vector<PackEntryPlace>& table,
                          const std::string& folder, std::string& problem) {
  MadeFolders folders;
  if (!folders.Make(folder)) {
    problem = folder + "\nフォルダを作れませんでした。";
    return false;
  }
  std::vector<std::string> temporary;
  auto removeTemporary = [&temporary] {
    for (const std::string& name : temporary) RemoveFile(name);
  };
  std::vector<uint8_t> data;
  for (const PackEntryPlace& entry : table) {
    std::string target = JoinPath(folder, entry.name);
    // The buffer is shared by all entries, so it must take on this entry's length before the read.
    data.resize(entry.size);
    if (!ReadFileRange(path, archiveOffset + entry.offset, data)) {
      removeTemporary();
      problem = path + "を読めませんでした。";
      return false;
    }
    auto written = WriteUniqueFile(folder, entry.name + ".part", "", data);
    if (!written) {
      removeTemporary();
      problem = target + "に書き込めませんでした。";
      return false;
    }
    temporary.push_back(*written);
  }
  // The first pass added one temporary name per entry in table order, so temporary[i] belongs to
  // table[i].
  for (size_t i = 0; i < table.size(); ++i) {
    if (!RenameFile(temporary[i], JoinPath(folder, table[i].name))) {
      removeTemporary();
      problem = JoinPath(folder, table[i].name) + "に書き込めませんでした。";
      return false;
    }
  }
  folders.Keep();
  return true;
}
