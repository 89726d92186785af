#include "tools/fwservice/ConversionWorker.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "tools/fwservice/ClusterFolders.h"
#include "tools/fwservice/ClusterMember.h"
#include "tools/fwservice/ConversionRunner.h"
#include "tools/fwservice/ExchangeLog.h"
#include "tools/fwservice/JobQueue.h"

namespace fs = std::filesystem;

namespace {

constexpr std::chrono::milliseconds STOP_CHECK{100};

// While a job runs: tells the queue every so often that it is still being worked on, and
// raises cancel once the job is no longer this worker's or, at once, when the worker stops.
class JobWatch {
 public:
  JobWatch(JobQueue& jobs, const std::string& consumer, const std::string& entry, std::chrono::milliseconds every,
           const std::atomic<bool>& stopping)
      : thread_([&, consumer, entry, every] {
          auto touched = std::chrono::steady_clock::now();
          std::unique_lock lock(mutex_);
          while (!wake_.wait_for(lock, STOP_CHECK, [this] { return ended_; })) {
            if (stopping) cancel = true;
            if (cancel || std::chrono::steady_clock::now() - touched < every) continue;
            touched = std::chrono::steady_clock::now();
            if (jobs.Touch(consumer, entry) == JobQueue::Touched::Lost) {
              lost_ = true;
              cancel = true;
            }
          }
        }) {}
  ~JobWatch() {
    {
      std::lock_guard lock(mutex_);
      ended_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  bool Lost() const { return lost_; }

  std::atomic<bool> cancel{false};

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool ended_ = false;
  std::atomic<bool> lost_{false};
  std::thread thread_;
};

class Worker {
 public:
  Worker(const ServiceOptions& options, JobQueue& jobs, ClusterMember& member, const std::atomic<bool>& stopping)
      : options_(options),
        jobs_(jobs),
        member_(member),
        stopping_(stopping),
        runner_(options.converter, options.conversion, stopping) {}

  void TakeJobs() {
    while (!stopping_) {
      auto taken = jobs_.Take(member_.Id(), options_.cluster.claimAfter);
      if (taken) {
        Run(*taken);
      } else if (!stopping_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // Redis away or nothing to do
      }
    }
  }

 private:
  void Run(const JobQueue::Taken& taken);
  // Finishes the job with the state; a result this run laid goes again when the job had
  // finished otherwise. How it ended, for the log.
  std::string Finish(const JobRecord& job, const std::string& state, const std::string& why, bool laidResult);

  const ServiceOptions& options_;
  JobQueue& jobs_;
  ClusterMember& member_;
  const std::atomic<bool>& stopping_;
  ConversionRunner runner_;
};

std::string Worker::Finish(const JobRecord& job, const std::string& state, const std::string& why, bool laidResult) {
  // The attempt in the finisher's name: a repeated call after a lost answer is known as ours.
  auto found = jobs_.Finish(job.id, state, why, member_.Id() + "/" + std::to_string(job.attempts));
  if (!found) return "left for a later run: Redis cannot be reached";
  if (*found == "finished") return state == "done" ? "done" : "failed: " + why;
  if (laidResult) {
    std::error_code ignored;
    fs::remove(cluster_folders::JobResult(options_.dataFolder, job.id, job.type), ignored);
  }
  return "dropped: finished elsewhere";
}

void Worker::Run(const JobQueue::Taken& taken) {
  ExchangeTimer timer("job");
  long long nowMs = 0;
  auto job = jobs_.Begin(taken, nowMs);
  if (!job) return;  // finished or queued again meanwhile
  const fs::path& data = options_.dataFolder;
  fs::path result = cluster_folders::JobResult(data, job->id, job->type);
  std::error_code error;
  if (job->attempts > options_.cluster.maxAttempts) {
    std::string why = "the conversion failed " + std::to_string(options_.cluster.maxAttempts) + " times";
    return timer.Log(0, job->id + " " + Finish(*job, "failed", why, false));
  }
  // An earlier run laid the result and was lost before it could tell.
  if (fs::is_regular_file(result, error)) {
    uint64_t size = fs::file_size(result, error);
    return timer.Log(size, job->id + " " + Finish(*job, "done", "", false) + " (an earlier run's result)");
  }

  // The worker's own link to the input: the job's file stays for a run after this one.
  fs::path input = member_.WorkFolder() / (job->id + ".avi");
  fs::path output = member_.WorkFolder() / (job->id + "." + job->type);
  fs::create_directories(member_.WorkFolder(), error);  // swept while this worker was silent
  fs::create_hard_link(cluster_folders::JobInput(data, job->id), input, error);
  if (error) fs::copy_file(cluster_folders::JobInput(data, job->id), input, error);
  uint64_t bytes = error ? 0 : fs::file_size(input, error);

  std::string why = "the job's input is gone";
  ConversionEnd end = ConversionEnd::Refused;
  bool lost = false;
  auto timeUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(job->deadlineMs - nowMs);
  if (!error && job->deadlineMs > nowMs) {
    JobWatch watch(jobs_, member_.Id(), taken.entry, BeatInterval(options_.cluster.claimAfter), stopping_);
    end = runner_.Convert(input, output, job->width, job->height, why,
                          {std::chrono::milliseconds(job->deadlineMs - nowMs), &watch.cancel});
    lost = watch.Lost();
  } else if (!error) {
    why = "the conversion ran out of time";
    end = ConversionEnd::Failed;
  }
  fs::remove(input, error);
  bool laid = false;
  if (end == ConversionEnd::Done) {
    // Laid whole with one link; a result already there is that of another run of the job.
    fs::create_hard_link(output, result, error);
    laid = !error;
    if (!laid && !fs::is_regular_file(result, error)) {
      end = ConversionEnd::Failed;
      why = "the result could not be laid in the jobs folder";
    }
  }
  fs::remove(output, error);

  if (end == ConversionEnd::Done) return timer.Log(bytes, job->id + " " + Finish(*job, "done", "", laid));
  if (lost) return timer.Log(bytes, job->id + " dropped: finished elsewhere");
  if (stopping_) {
    jobs_.Requeue(taken, true);
    return timer.Log(bytes, job->id + " queued again: the worker stopped");
  }
  // A refused input fails the same way on every worker, and a job out of time is answered
  // already; any other failure gets another run.
  bool worthAnotherRun = end != ConversionEnd::Refused && std::chrono::steady_clock::now() < timeUp &&
                         job->attempts < options_.cluster.maxAttempts;
  if (worthAnotherRun && jobs_.Requeue(taken, false)) {
    return timer.Log(bytes, job->id + " queued again: " + why);
  }
  timer.Log(bytes, job->id + " " + Finish(*job, "failed", why, false));
}

}  // namespace

bool RunConversionWorker(const ServiceOptions& options, const std::atomic<bool>& stopping) {
  auto address = ParseRedisAddress(options.cluster.redis);
  if (!address) {
    LogNote("not a Redis address: " + options.cluster.redis);
    return false;
  }
  RedisClient redis(*address);
  JobQueue jobs(redis);
  ClusterMember member(redis, jobs, MemberRole::Worker, options.dataFolder, options.cluster.claimAfter);
  std::string why;
  if (!member.Join(why)) {
    LogNote("the worker cannot start: " + why);
    return false;
  }
  std::printf("fwservice worker %s redis %s data %s\n", member.Id().c_str(), options.cluster.redis.c_str(),
              options.dataFolder.c_str());
  std::fflush(stdout);
  Worker worker(options, jobs, member, stopping);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < options.conversion.maxParallel; ++i) threads.emplace_back([&worker] { worker.TakeJobs(); });
  for (std::thread& thread : threads) thread.join();
  return true;
}
