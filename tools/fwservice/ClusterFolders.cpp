/*
 * Builds the paths of the cluster's work and job files by joining names; only RemoveJobFiles
 * touches the disk.
 */
#include "tools/fwservice/ClusterFolders.h"

#include <system_error>

namespace fs = std::filesystem;

namespace cluster_folders {

fs::path WorkFolders(const fs::path& data) { return data / ".work"; }
fs::path MemberWorkFolder(const fs::path& data, const std::string& member) { return WorkFolders(data) / member; }
fs::path JobsFolder(const fs::path& data) { return data / ".jobs"; }
fs::path JobInput(const fs::path& data, const std::string& id) { return JobsFolder(data) / (id + ".avi"); }

fs::path JobResult(const fs::path& data, const std::string& id, const std::string& type) {
  return JobsFolder(data) / (id + "." + type);
}

void RemoveJobFiles(const fs::path& data, const std::string& id) {
  std::error_code ignored;
  // The job's type is not passed in, so both result names are tried. A missing file is no error to
  // remove, and other failures are dropped.
  for (const fs::path& file : {JobInput(data, id), JobResult(data, id, "3gp"), JobResult(data, id, "3g2")}) {
    fs::remove(file, ignored);
  }
}

}  // namespace cluster_folders
