#include "platform/media/PartFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace platform {

namespace {

constexpr int NAME_TRIES = 100;

// Six letters or digits, as mkstemp would choose; it cannot be used here because it names
// the file and makes it in one step.
std::string RandomSuffix() {
  static constexpr char LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, sizeof LETTERS - 2);
  std::string suffix(6, ' ');
  for (char& c : suffix) c = LETTERS[pick(random)];
  return suffix;
}

}  // namespace

std::unique_ptr<PartFile> PartFile::Create(const std::string& target, std::string& problem,
                                           const std::function<void(const std::string&)>& named) {
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    problem = target + ": not a regular file";
    return nullptr;
  }
  int error = EEXIST;
  for (int i = 0; i < NAME_TRIES && error == EEXIST; ++i) {
    std::string path = target + ".part" + RandomSuffix();
    if (named) named(path);
    // The finished file gets the usual permissions (0666 less the umask).
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return std::unique_ptr<PartFile>(new PartFile(target, path));
    }
    error = errno;
  }
  problem = target + ": " + std::strerror(error);
  return nullptr;
}

PartFile::~PartFile() {
  if (!committed_) ::unlink(path_.c_str());
}

bool PartFile::Commit(std::string& problem) {
  if (std::rename(path_.c_str(), target_.c_str()) != 0) {
    problem = target_ + ": " + std::strerror(errno);
    return false;
  }
  committed_ = true;
  return true;
}

}  // namespace platform
