#include "tools/fwservice/ClusterMember.h"

#include <system_error>

#include "tools/fwservice/ClusterFolders.h"
#include "tools/fwservice/ClusterSweep.h"

namespace fs = std::filesystem;

namespace {

// Sweeping is no hurry: a member silent this many times claimAfter is taken for gone. A
// member only stalled meanwhile has had its jobs claimed by others, and wakes to find the
// files of its own runs where it left them.
constexpr int GONE_AFTER_CLAIMS = 5;

}  // namespace

ClusterMember::ClusterMember(RedisClient& redis, JobQueue& jobs, MemberRole role, fs::path data,
                             std::chrono::seconds claimAfter)
    : redis_(redis),
      jobs_(jobs),
      presence_(redis),
      role_(role),
      data_(std::move(data)),
      claimAfter_(claimAfter),
      id_(ClusterPresence::NewMemberId(role)),
      workFolder_(cluster_folders::MemberWorkFolder(data_, id_)) {}

ClusterMember::~ClusterMember() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  std::error_code ignored;
  fs::remove_all(workFolder_, ignored);
}

bool ClusterMember::Join(std::string& why) {
  // Seen before its folder exists: no sweep can take the folder for one of a member gone.
  if (!redis_.Check(why)) return false;
  if (!presence_.Beat(role_, id_) || !jobs_.Prepare()) {
    why = "Redis refused the cluster's keys";
    return false;
  }
  std::error_code error;
  fs::create_directories(workFolder_, error);
  if (!error) fs::create_directories(cluster_folders::JobsFolder(data_), error);
  if (error) {
    why = "cannot make its folders in " + data_.string() + ": " + error.message();
    return false;
  }
  thread_ = std::thread([this] { Upkeep(); });
  return true;
}

void ClusterMember::Upkeep() {
  using Clock = std::chrono::steady_clock;
  const auto beat = BeatInterval(claimAfter_);
  auto seenSince = Clock::now();
  auto lastSweep = Clock::time_point{};
  std::unique_lock lock(mutex_);
  while (!wake_.wait_for(lock, beat, [this] { return ending_; })) {
    lock.unlock();
    auto now = Clock::now();
    if (!presence_.Beat(role_, id_)) {
      seenSince = Clock::time_point::max();
    } else {
      if (seenSince == Clock::time_point::max()) seenSince = now;
      // Silent too long (stopped, cut off from Redis), the member had its folder swept.
      std::error_code ignored;
      fs::create_directories(workFolder_, ignored);
    }
    if (seenSince != Clock::time_point::max() && now - seenSince >= claimAfter_ && now - lastSweep >= claimAfter_) {
      SweepCluster(jobs_, presence_, data_, GONE_AFTER_CLAIMS * claimAfter_, id_);
      lastSweep = now;
    }
    lock.lock();
  }
}
