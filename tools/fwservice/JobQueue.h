#pragma once
// The conversion jobs of a cluster, kept in Redis:
//
//   fwservice:job:ID      hash: type, width, height, frontend, deadline (Redis time, ms),
//                         attempts, state (new, open, done, failed), entry, why, finisher
//   fwservice:jobs        stream of {job: ID}, read by the consumer group "workers"
//   fwservice:outcome:ID  list: the job's one outcome ("done" or "failed") for its front end
//   fwservice:jobids      set of every job that has a hash
//   fwservice:failures    count of the jobs answered as failed
//
// A front end reserves a job, lays its input in the shared folder and enqueues it; a worker
// takes it from the stream (a job whose worker fell silent is claimed again), counts an
// attempt and, at the end, finishes it. A job finishes once: the first outcome is the one
// its front end gets, every later one learns the state it found. Each step that reads and
// changes a job is one Lua script, so no other command comes between.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tools/fwservice/RedisClient.h"

struct JobRecord {
  std::string id;
  std::string type;      // "3gp" or "3g2"
  int width = 0;
  int height = 0;
  std::string frontend;  // the member id of the front end that waits for it
  long long deadlineMs = 0;
  long long attempts = 0;
  std::string state;
  std::string why;       // what failed it
};

class JobQueue {
 public:
  explicit JobQueue(RedisClient& redis);

  // Makes the stream and its consumer group when they are not there; false when Redis
  // cannot be reached or refuses.
  bool Prepare();

  // The front end's side.
  // Records a new job, not yet queued, due by the time limit from now.
  bool Reserve(const JobRecord& job, std::chrono::milliseconds timeLimit);
  enum class Queued { Yes, Full, NotReserved, Unreachable };
  // Queues a reserved job unless maxQueue jobs already wait for a worker (NotReserved: the job
  // is queued already, or gone).
  Queued Enqueue(const std::string& id, size_t maxQueue);
  // The job's outcome once it has one, waiting for it at most about a second.
  std::optional<std::string> WaitForOutcome(const std::string& id);
  // Removes every trace of the job in Redis.
  void Forget(const std::string& id);

  // A worker's side.
  struct Taken {
    std::string entry;  // its stream entry
    std::string id;
  };
  // A job whose worker fell silent for claimAfter, else a new one (waiting about a second).
  std::optional<Taken> Take(const std::string& consumer, std::chrono::milliseconds claimAfter);
  // Counts an attempt at a taken job and reads it, with Redis's time now; nothing when the
  // job is gone, finished or queued again since (its entry is then dropped).
  std::optional<JobRecord> Begin(const Taken& taken, long long& nowMs);
  enum class Touched { Ours, Lost, Unknown };
  // Tells the group that the job is still being worked on: Lost when it is no longer
  // pending for this consumer (finished meanwhile or claimed by another).
  Touched Touch(const std::string& consumer, const std::string& entry);
  // Queues the job again for another worker; refund takes back the attempt.
  bool Requeue(const Taken& taken, bool refund);

  // Both sides. Finishes the job with "done" or "failed": "finished" for the caller that
  // did it (also when its earlier call's answer was lost), else the state it found ("" when
  // the job is gone); nothing when Redis cannot be reached.
  std::optional<std::string> Finish(const std::string& id, const std::string& state, const std::string& why,
                                    const std::string& finisher);
  std::optional<JobRecord> Read(const std::string& id);
  std::optional<std::vector<std::string>> JobIds();

  struct Counts {
    long long waiting = 0;    // queued, no worker has it
    long long inFlight = 0;   // a worker has it
    long long failures = 0;   // answered as failed, ever
  };
  std::optional<Counts> Count();

  // Redis's clock, in milliseconds since 1970: the one clock every machine of the cluster
  // reads the same.
  std::optional<long long> NowMs();

 private:
  RedisClient& redis_;
};
