/*
 * Clears leftovers in three passes that share one reading of the time: work folders of silent
 * members, then jobs nobody will finish or collect, then job files without a listed job. Whenever
 * Redis gives no answer the affected step is skipped or the pass ends, because silence from Redis
 * must not be taken for the absence of a member or job. What is left stays for a later sweep.
 */
#include "tools/fwservice/ClusterSweep.h"

#include <set>
#include <system_error>
#include <vector>

#include "tools/fwservice/ClusterFolders.h"
#include "tools/fwservice/ExchangeLog.h"

namespace fs = std::filesystem;

namespace {

// The entries of a folder (none when it cannot be read).
std::vector<fs::path> EntriesOf(const fs::path& folder) {
  std::vector<fs::path> entries;
  std::error_code error;
  // The error code keeps a folder that is missing or vanishes midway from throwing; the entries
  // read so far are still returned.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    entries.push_back(it->path());
  }
  return entries;
}

void SweepWorkFolders(ClusterPresence& presence, const fs::path& data, long long nowMs, long long goneMs) {
  for (const fs::path& folder : EntriesOf(cluster_folders::WorkFolders(data))) {
    std::string member = folder.filename().string();
    auto role = ClusterPresence::RoleOfMemberId(member);
    if (!role) continue;  // not a member's
    auto seen = presence.LastSeen(*role, member);
    // No answer keeps the folder, while a last seen time of 0 counts as long gone. With goneMs at
    // 150000, a silence of exactly 150 s is still spared.
    if (!seen || nowMs - *seen <= goneMs) continue;
    std::error_code ignored;
    if (fs::remove_all(folder, ignored) > 0) LogNote("swept the work folder of " + member + ", gone");
  }
}

void SweepJobs(JobQueue& jobs, ClusterPresence& presence, const std::vector<std::string>& ids, const fs::path& data,
               long long nowMs, long long goneMs, const std::string& self) {
  for (const std::string& id : ids) {
    auto job = jobs.Read(id);
    if (!job) return;  // Redis went away: next time
    bool listedOnly = job->state.empty();
    // A listed id with an empty state names no front end to ask about, so 0 stands in for its last
    // seen time and the job is forgotten below without being finished first.
    auto frontSeen = listedOnly ? std::optional<long long>(0) : presence.LastSeen(MemberRole::FrontEnd, job->frontend);
    if (!frontSeen) return;
    bool frontGone = nowMs - *frontSeen > goneMs;
    // The front end gets goneMs beyond the deadline to take the outcome, even while it is still
    // being seen.
    bool outcomeLeft = nowMs > job->deadlineMs + goneMs;
    if (!listedOnly && !frontGone && !outcomeLeft) continue;
    // Finish has to come before Forget, which drops the job it marks as failed.
    if (!listedOnly) jobs.Finish(id, "failed", frontGone ? "its front end is gone" : "its outcome was not taken", self);
    jobs.Forget(id);
    cluster_folders::RemoveJobFiles(data, id);
    LogNote("swept job " + id + (frontGone ? ", its front end gone" : ", left behind"));
  }
}

}  // namespace

void SweepCluster(JobQueue& jobs, ClusterPresence& presence, const fs::path& data, std::chrono::milliseconds gone,
                  const std::string& self) {
  auto now = jobs.NowMs();
  if (!now) return;
  long long goneMs = gone.count();
  SweepWorkFolders(presence, data, *now, goneMs);

  // The folder is listed before the jobs are: a front end lists its job before it lays the
  // input, so every file seen here whose job is not listed is left over.
  std::vector<fs::path> jobFiles = EntriesOf(cluster_folders::JobsFolder(data));
  auto ids = jobs.JobIds();
  if (!ids) return;
  SweepJobs(jobs, presence, *ids, data, *now, goneMs, self);
  std::set<std::string> listed(ids->begin(), ids->end());
  for (const fs::path& file : jobFiles) {
    std::error_code ignored;
    // A job's files carry its id as their name before the extension, so the stem is what is looked
    // up in the list.
    if (!listed.contains(file.stem().string())) fs::remove(file, ignored);
  }
}
