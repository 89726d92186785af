#pragma once
// A front end or worker as a member of a cluster: its id, its own work folder in the shared
// data folder, and a thread that notes it as seen four times per claimAfter and, once per
// claimAfter, sweeps up after the members gone (ClusterSweep; silent for five claimAfter). It sweeps only after it has
// itself been seen for a whole claimAfter without a break: after Redis was away, the others
// get that long to be seen again before anyone counts them as gone. A member that was silent
// too long itself finds its work folder swept; it makes it again.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "tools/fwservice/ClusterPresence.h"
#include "tools/fwservice/JobQueue.h"

class ClusterMember {
 public:
  ClusterMember(RedisClient& redis, JobQueue& jobs, MemberRole role, std::filesystem::path data,
                std::chrono::seconds claimAfter);
  // Ends the thread and removes the member's work folder.
  ~ClusterMember();
  ClusterMember(const ClusterMember&) = delete;
  ClusterMember& operator=(const ClusterMember&) = delete;

  // Is seen for the first time, makes sure of the job queue, makes its work folder (and the
  // jobs folder) and starts its thread; false with the reason when Redis or the folder is
  // not there for it.
  bool Join(std::string& why);

  const std::string& Id() const { return id_; }
  const std::filesystem::path& WorkFolder() const { return workFolder_; }

 private:
  void Upkeep();

  RedisClient& redis_;
  JobQueue& jobs_;
  ClusterPresence presence_;
  MemberRole role_;
  std::filesystem::path data_;
  std::chrono::seconds claimAfter_;
  std::string id_;
  std::filesystem::path workFolder_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool ending_ = false;
  std::thread thread_;
};
