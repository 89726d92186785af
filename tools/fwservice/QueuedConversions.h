#pragma once
// A front end's conversions: each one a job for the cluster's workers. The AVI is checked
// here before any work (a video this service does not convert is refused at once), laid in
// the shared jobs folder and queued; the request then waits for the job's outcome until its
// time limit, after which the job is failed (a worker's late result is then thrown away).
// A queue already holding maxQueue jobs refuses the conversion at once (Busy).

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

#include "tools/fwservice/Conversions.h"
#include "tools/fwservice/JobQueue.h"

class QueuedConversions final : public Conversions {
 public:
  // member: the front end's id, named in its jobs. stopping: the requests still waiting
  // when it turns true are failed.
  QueuedConversions(JobQueue& jobs, std::filesystem::path data, std::string member, std::chrono::seconds timeLimit,
                    size_t maxQueue, const std::atomic<bool>& stopping);

  ConversionEnd Convert(const std::filesystem::path& input, const std::filesystem::path& output, int width,
                        int height, std::string& why) override;

 private:
  // The job's outcome: "done", "failed", or "" when its time ran out (the job then failed).
  std::string AwaitOutcome(const std::string& id, std::chrono::steady_clock::time_point deadline);

  JobQueue& jobs_;
  std::filesystem::path data_;
  std::string member_;
  std::chrono::seconds timeLimit_;
  size_t maxQueue_;
  const std::atomic<bool>& stopping_;
};
