#pragma once
// The shared data folder of a cluster holds, beside the stored files and out of their reach:
//
//   .work/MEMBER/   the files in the making of one front end or worker (uploads as they
//                   arrive, a worker's conversion input and output)
//   .jobs/ID.avi    a job's input, laid there whole by its front end
//   .jobs/ID.3gp    its result (.3g2 for that type), laid there whole by a worker
//
// Files are made under a name of their own and moved in with one rename or link, so no
// reader ever meets half a file.

#include <filesystem>
#include <string>

namespace cluster_folders {

std::filesystem::path MemberWorkFolder(const std::filesystem::path& data, const std::string& member);
std::filesystem::path WorkFolders(const std::filesystem::path& data);
std::filesystem::path JobsFolder(const std::filesystem::path& data);
std::filesystem::path JobInput(const std::filesystem::path& data, const std::string& id);
std::filesystem::path JobResult(const std::filesystem::path& data, const std::string& id, const std::string& type);
// Removes the job's input and results, whichever are there.
void RemoveJobFiles(const std::filesystem::path& data, const std::string& id);

}  // namespace cluster_folders
