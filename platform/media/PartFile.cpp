#include "platform/media/PartFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

std::unique_ptr<PartFile> PartFile::Create(const std::string& target, std::string& problem) {
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    problem = target + ": not a regular file";
    return nullptr;
  }
  std::string path = target + ".partXXXXXX";
  int fd = ::mkstemp(path.data());
  if (fd < 0) {
    problem = target + ": " + std::strerror(errno);
    return nullptr;
  }
  // The finished file gets the usual permissions, not the private ones of a temporary file.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  ::close(fd);
  return std::unique_ptr<PartFile>(new PartFile(target, path));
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
