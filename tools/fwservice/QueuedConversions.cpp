/*
 * Turns a conversion request into a job for the cluster and blocks the calling thread until the
 * job ends. Convert checks the AVI, reserves a job, moves the input into the jobs folder, queues
 * the id and waits in AwaitOutcome. It then collects the result or the reason before it removes
 * the job's files and its Redis entries.
 */
#include "tools/fwservice/QueuedConversions.h"

#include <system_error>

#include "tools/fwservice/ClusterFolders.h"
#include "tools/fwservice/ConversionRunner.h"
#include "tools/fwservice/FileStore.h"

namespace fs = std::filesystem;

QueuedConversions::QueuedConversions(JobQueue& jobs, fs::path data, std::string member,
                                     std::chrono::seconds timeLimit, size_t maxQueue, const std::atomic<bool>& stopping)
    : jobs_(jobs),
      data_(std::move(data)),
      member_(std::move(member)),
      timeLimit_(timeLimit),
      maxQueue_(maxQueue),
      stopping_(stopping) {}

std::string QueuedConversions::AwaitOutcome(const std::string& id, std::chrono::steady_clock::time_point deadline) {
  while (!stopping_ && std::chrono::steady_clock::now() < deadline) {
    if (auto outcome = jobs_.WaitForOutcome(id)) return *outcome;
  }
  // Failing the job is also how a front end learns of an outcome that came at the last moment.
  auto found = jobs_.Finish(id, "failed", stopping_ ? "the front end stopped" : "the conversion ran out of time",
                            member_);
  // "finished" means that this call failed the job itself, so the answer is empty, as it is when
  // Redis gave none.
  return found && (*found == "done" || *found == "failed") ? *found : "";
}

ConversionEnd QueuedConversions::Convert(const fs::path& input, const fs::path& output, int width, int height,
                                         std::string& why) {
  AviPictureSize picture;
  if (!CheckConvertibleAvi(input, why, picture)) return ConversionEnd::Refused;
  auto deadline = std::chrono::steady_clock::now() + timeLimit_;

  JobRecord job;
  job.id = FileStore::NewName();
  // The output needs an extension: ".3gp" gives "3gp", but substr(1) of an empty string throws.
  job.type = output.extension().string().substr(1);
  job.width = width;
  job.height = height;
  job.frontend = member_;
  if (!jobs_.Reserve(job, timeLimit_)) {
    why = "the conversion queue cannot be reached";
    return ConversionEnd::Busy;
  }
  // The input is moved before the job is queued, since a worker may take it at once; a failed move
  // skips the queue.
  std::error_code laid;
  fs::rename(input, cluster_folders::JobInput(data_, job.id), laid);
  JobQueue::Queued queued = laid ? JobQueue::Queued::Unreachable : jobs_.Enqueue(job.id, maxQueue_);
  std::string outcome = queued == JobQueue::Queued::Yes ? AwaitOutcome(job.id, deadline) : "";
  std::error_code taken;
  // Result and reason are fetched first, because the two cleanup calls below remove them.
  if (outcome == "done") fs::rename(cluster_folders::JobResult(data_, job.id, job.type), output, taken);
  if (outcome == "failed") why = jobs_.Read(job.id).value_or(JobRecord{}).why;
  cluster_folders::RemoveJobFiles(data_, job.id);
  jobs_.Forget(job.id);

  // Tested before queued, which a failed move leaves at Unreachable: the answer here is Failed,
  // not Busy.
  if (laid) {
    why = "the AVI could not be laid in the jobs folder";
    return ConversionEnd::Failed;
  }
  if (queued != JobQueue::Queued::Yes) {
    why = queued == JobQueue::Queued::Full ? "the conversion queue is full" : "the conversion could not be queued";
    return ConversionEnd::Busy;
  }
  if (outcome == "done") {
    if (!taken) return ConversionEnd::Done;
    why = "the converted file could not be taken from the jobs folder";
  }
  if (outcome.empty()) why = stopping_ ? "the front end stopped" : "the conversion ran out of time";
  // Still empty when a failed job had no reason or could not be read.
  if (why.empty()) why = "the conversion failed";
  return ConversionEnd::Failed;
}
