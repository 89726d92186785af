#pragma once
// The file a media writer makes, written under a name of its own beside its target
// (target + ".partXXXXXX") and given the target's name only once it is whole, so that a
// failed or stopped write never leaves a part file under the name a caller waits for. Paths
// are as the file system spells them.

#include <functional>
#include <memory>
#include <string>

namespace platform {

class PartFile {
 public:
  // Nothing, with the reason in problem, when the target names something other than a
  // regular file (a renamed file would replace a device, pipe or folder) or the folder does
  // not take a new file. named hears each name before a file of that name is made, so that a
  // caller who lists it for removal leaves nothing behind when killed at any moment.
  static std::unique_ptr<PartFile> Create(const std::string& target, std::string& problem,
                                          const std::function<void(const std::string&)>& named = {});
  ~PartFile();  // removes the part file unless it was committed
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  const std::string& Path() const { return path_; }
  // Renames the part file over the target; false, with the reason, when that fails (and the
  // part file is then removed).
  bool Commit(std::string& problem);

 private:
  PartFile(std::string target, std::string path) : target_(std::move(target)), path_(std::move(path)) {}

  std::string target_;
  std::string path_;
  bool committed_ = false;
};

}  // namespace platform
