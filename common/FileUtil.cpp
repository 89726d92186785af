/*
 * Reads, writes, replaces, links and deletes files whose paths come in the program's form; each
 * path goes through NativePath before a system call, and a failed conversion counts as a failed
 * operation. Reading rests on ReadableFile, which owns its descriptor, and replacing rests on
 * ReplaceFile, which renames a finished temporary file into place. Several operations come in two
 * forms over the same helper: one reports a failure to the user, the other only returns it.
 */
#include "common/FileUtil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "common/FileList.h"
#include "common/GeneralError.h"
#include "common/PathUtil.h"
#include "platform/ui/Ui.h"

namespace {

// An open descriptor of a regular file, closed on scope exit.
class ReadableFile {
 public:
  // Any failure leaves fd_ at -1, which IsOpen reports. A folder can be opened read-only too, so
  // it is recognised by its mode and closed again.
  explicit ReadableFile(const std::string& path) {
    auto native = NativePath(path);
    if (!native) return;
    fd_ = ::open(native->c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd_ >= 0 && (::fstat(fd_, &info) != 0 || S_ISDIR(info.st_mode))) Close();
  }
  ~ReadableFile() { Close(); }
  ReadableFile(const ReadableFile&) = delete;
  ReadableFile& operator=(const ReadableFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }

  // Reads until the buffer is full or the file ends, from the current position or, given
  // one, from offset on; the number of bytes read.
  size_t ReadInto(uint8_t* buffer, size_t size, std::optional<uint64_t> offset = std::nullopt) {
    size_t total = 0;
    while (total < size) {
      // With an offset, pread leaves the descriptor's position alone; without one, read moves it
      // on, so repeated calls continue through the file.
      ssize_t got = offset ? ::pread(fd_, buffer + total, size - total, static_cast<off_t>(*offset + total))
                           : ::read(fd_, buffer + total, size - total);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      total += static_cast<size_t>(got);
    }
    return total;
  }

 private:
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd_ = -1;
};

// One write may take only part of the data, so the loop goes on from the first byte not yet
// written, and a call interrupted by a signal is repeated.
bool WriteAllBytes(int fd, std::span<const uint8_t> data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t put = ::write(fd, data.data() + done, data.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

// Fills a file just made for the bytes; it is removed again when they do not all arrive.
bool FillNewFile(int fd, const std::string& nativePath, std::span<const uint8_t> data) {
  bool ok = WriteAllBytes(fd, data);
  // The close stands before the && so that it runs even after a failed write. Its result counts
  // because some file systems report a write error only then.
  ok = ::close(fd) == 0 && ok;
  if (!ok) ::unlink(nativePath.c_str());
  return ok;
}

// Read once: changing the mask to read it is not safe while other threads create files.
mode_t ProcessUmask() {
  static const mode_t mask = [] {
    // The system returns the mask only in exchange for a new one, so it is set to 0 for a moment
    // and then put back.
    mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  return mask;
}

// Writes beside the target and renames over it, so the target is either old or whole. A
// device, pipe or folder of the target's name is never replaced by a file (a renamed file
// would take the place of /dev/null itself).
bool ReplaceFile(const std::string& path, std::span<const uint8_t> data) {
  auto native = NativePath(path);
  if (!native) return false;
  struct stat target {};
  // A target that does not exist fails the stat and is let through, since there is nothing to
  // protect.
  if (::stat(native->c_str(), &target) == 0 && !S_ISREG(target.st_mode)) return false;
  // The temporary file lies in the target's own folder because a rename works only within one file
  // system. mkstemp writes the name it chose into this string, which the rename and unlink below
  // use.
  std::string temp = *native + ".partXXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = WriteAllBytes(fd, data);
  // New files get the usual permissions rather than the private ones of a temporary file.
  ok = ::fchmod(fd, 0666 & ~ProcessUmask()) == 0 && ok;
  // Closed before the rename, so an error reported by the close still leaves the old target in
  // place.
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temp.c_str(), native->c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace

// Tests by opening: a folder, or a file this process may not read, counts as absent.
bool FileExists(const std::string& path) { return ReadableFile(path).IsOpen(); }

// Zero stands for an empty file as well as for a missing, irregular or oversized one;
// RegularFileSize tells these apart from an empty file.
uint32_t GetFileSize32(const std::string& path) {
  auto native = NativePath(path);
  struct stat info {};
  if (!native || ::stat(native->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  if (static_cast<uint64_t>(info.st_size) > 0xFFFFFFFFull) {
    ShowGeneralError(GENE_FILE_SIZE);
    return 0;
  }
  return static_cast<uint32_t>(info.st_size);
}

namespace {

enum class WholeRead { Done, CannotOpen, TooLarge };

// Reads at most maxBytes into data, which is emptied first even if the file cannot be opened.
// After TooLarge, data holds the first maxBytes bytes.
WholeRead ReadWhole(const std::string& path, std::vector<uint8_t>& data, size_t maxBytes) {
  data.clear();
  ReadableFile file(path);
  if (!file.IsOpen()) return WholeRead::CannotOpen;
  // Grows in steps so that a file that changes size while it is read is still read whole.
  constexpr size_t STEP = 1 << 20;
  while (data.size() < maxBytes) {
    // The last step is cut to the limit: with maxBytes at 1.5 MiB the steps are 1 MiB and 0.5 MiB.
    size_t want = std::min(STEP, maxBytes - data.size());
    size_t at = data.size();
    data.resize(at + want);
    size_t got = file.ReadInto(data.data() + at, want);
    data.resize(at + got);
    if (got < want) return WholeRead::Done;
  }
  uint8_t probe;
  // Reached when exactly maxBytes bytes were read. One more byte decides whether the file just
  // fits or is too large; with a limit of 0, only an empty file fits.
  return file.ReadInto(&probe, 1) == 0 ? WholeRead::Done : WholeRead::TooLarge;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data, size_t maxBytes) {
  switch (ReadWhole(path, data, maxBytes)) {
    case WholeRead::Done:
      return true;
    case WholeRead::CannotOpen:
      // The general message does not receive the path, so the path is shown in a box of its own
      // first.
      platform::CurrentUi().ShowMessage(path, platform::MessageStyle::Ok);
      ShowGeneralError(GENE_CANNOT_OPEN);
      return false;
    case WholeRead::TooLarge:
      ShowGeneralError(GENE_DATA_TOO_LARGE);
      return false;
  }
  return false;
}

bool ReadFileQuiet(const std::string& path, std::vector<uint8_t>& data, size_t maxBytes) {
  return ReadWhole(path, data, maxBytes) == WholeRead::Done;
}

// Succeeds only when the whole buffer was filled; a range running past the end of the file fails,
// though the buffer may already be partly overwritten.
bool ReadFileRange(const std::string& path, uint64_t offset, std::span<uint8_t> buffer) {
  ReadableFile file(path);
  return file.IsOpen() && file.ReadInto(buffer.data(), buffer.size(), offset) == buffer.size();
}

std::optional<uint64_t> RegularFileSize(const std::string& path) {
  auto native = NativePath(path);
  struct stat info {};
  if (!native || ::stat(native->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(info.st_size);
}

// Fills the buffer from the start of the file. A longer file is accepted and its remainder left
// unread.
bool ReadExact(const std::string& path, std::span<uint8_t> buffer) {
  ReadableFile file(path);
  if (!file.IsOpen()) {
    ShowGeneralError(GENE_CANNOT_OPEN);
    return false;
  }
  if (file.ReadInto(buffer.data(), buffer.size()) != buffer.size()) {
    ShowGeneralError(GENE_DATA_TOO_LARGE);
    return false;
  }
  return true;
}

bool WriteWholeFile(const std::string& path, std::span<const uint8_t> data) {
  if (ReplaceFile(path, data)) return true;
  ShowGeneralError(GENE_CANNOT_OPEN);
  return false;
}

bool WriteFileQuiet(const std::string& path, std::span<const uint8_t> data) {
  return ReplaceFile(path, data);
}

bool WriteNewFile(const std::string& path, std::span<const uint8_t> data) {
  auto native = NativePath(path);
  if (!native) return false;
  // O_EXCL makes the check and the creation one step, so an existing file is never overwritten,
  // even when two processes try the same name.
  int fd = ::open(native->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  return fd >= 0 && FillNewFile(fd, *native, data);
}

std::optional<std::string> WriteUniqueFile(const std::string& folder, const std::string& stem,
                                           const std::string& extension, std::span<const uint8_t> data) {
  auto nativeFolder = NativePath(folder);
  auto nativeStem = NativePath(stem);
  auto nativeExtension = NativePath(extension);
  if (!nativeFolder || !nativeStem || !nativeExtension) return std::nullopt;
  std::error_code ignored;
  // The result can be ignored because mkstemps fails below if the folder is still missing.
  std::filesystem::create_directories(*nativeFolder, ignored);
  std::string native = *nativeFolder + "/" + *nativeStem + "XXXXXX" + *nativeExtension;
  // mkstemps expects the six X directly before the suffix and needs the suffix length to find
  // them; it writes the chosen name back into native.
  int fd = ::mkstemps(native.data(), static_cast<int>(nativeExtension->size()));
  if (fd < 0) return std::nullopt;
  ::fchmod(fd, 0666 & ~ProcessUmask());
  if (!FillNewFile(fd, native, data)) return std::nullopt;
  return ProgramPath(native);
}

bool CopyWholeFile(const std::string& from, const std::string& to) {
  auto source = NativePath(from);
  auto target = NativePath(to);
  if (!source || !target) return false;
  std::error_code error;
  return std::filesystem::copy_file(*source, *target, std::filesystem::copy_options::overwrite_existing, error) &&
         !error;
}

bool RenameFile(const std::string& from, const std::string& to) {
  auto source = NativePath(from);
  auto target = NativePath(to);
  return source && target && ::rename(source->c_str(), target->c_str()) == 0;
}

// Returns false also when there was nothing to remove.
bool RemoveFile(const std::string& path) {
  auto native = NativePath(path);
  std::error_code error;
  return native && std::filesystem::remove(*native, error);
}

bool LinkFile(const std::string& existing, const std::string& path) {
  auto from = NativePath(existing);
  auto to = NativePath(path);
  if (!from || !to) return false;
  // Linked under a temporary name first, so the target is replaced in one step.
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string temp = *to + ".link" + std::to_string(::getpid()) + "_" + std::to_string(attempt);
    if (::link(from->c_str(), temp.c_str()) != 0) {
      // The temporary name is already taken, so the next attempt number is tried; any other error
      // ends the call at once.
      if (errno == EEXIST) continue;
      return false;
    }
    if (::rename(temp.c_str(), to->c_str()) == 0) return true;
    ::unlink(temp.c_str());
    return false;
  }
  return false;
}

// Device and inode together name one file, so two paths that are hard links to it, or a symbolic
// link and its target, give equal identities.
std::optional<FileIdentity> IdentityOf(const std::string& path) {
  auto native = NativePath(path);
  struct stat info {};
  if (!native || ::stat(native->c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

std::optional<FileVersion> VersionOf(const std::string& path) {
  auto native = NativePath(path);
  struct stat info {};
  if (!native || ::stat(native->c_str(), &info) != 0) return std::nullopt;
  // Seconds are widened to 64 bits before the multiplication: 2 s and 5 ns become 2,000,000,005.
  auto nanoseconds = [](const timespec& at) { return int64_t{at.tv_sec} * 1'000'000'000 + at.tv_nsec; };
  // The change time is kept beside the modification time because a program can set the latter
  // back, while doing so updates the former.
  return FileVersion{static_cast<uint64_t>(info.st_size), nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
}

void DeleteFiles(const std::string& pattern) {
  auto folder = FolderOf(pattern);
  if (!folder) return;
  // The list is complete before the first removal, so deleting does not disturb the folder walk.
  // Subfolders are left alone, and one call removes at most CFileList::MAX_NAMES files.
  CFileList list(*folder, FileNameOf(pattern), false);
  for (int i = 0; i < list.Count(); ++i) {
    if (auto native = NativePath(JoinPath(*folder, list.Name(i)))) {
      std::error_code ignored;
      std::filesystem::remove(*native, ignored);
    }
  }
}
