// The job queue of a cluster driven directly against a Redis of the test's own: a job
// finishes once and its front end gets that one outcome, a job whose worker fell silent is
// claimed by another and the silent one learns it, and the queue's bound counts only the
// jobs no worker has.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "tests/tools/fwservice/RedisProcess.h"
#include "tools/fwservice/JobQueue.h"
#include "tools/fwservice/RedisAddress.h"

namespace {

using namespace std::chrono_literals;

TEST(RedisAddress, TakesRedisAndUnixAddressesOnly) {
  const std::tuple<const char*, const char*, int, const char*, int> good[] = {
      {"redis://10.0.0.5", "10.0.0.5", 6379, "", 0},
      {"redis://queue.example:7000/3", "queue.example", 7000, "", 3},
      {"redis://[::1]:6380", "::1", 6380, "", 0},
      {"unix:/run/redis/redis.sock", "", 6379, "/run/redis/redis.sock", 0},
  };
  for (const auto& [text, host, port, socket, database] : good) {
    auto address = ParseRedisAddress(text);
    ASSERT_TRUE(address.has_value()) << text;
    EXPECT_EQ(address->host, host) << text;
    EXPECT_EQ(address->port, port) << text;
    EXPECT_EQ(address->socketPath, socket) << text;
    EXPECT_EQ(address->database, database) << text;
  }
  for (const char* bad : {"", "unix:", "redis://", "redis://:6379", "redis://host:0", "redis://host:70000",
                          "redis://host:x", "redis://host/db", "redis://user:secret@host", "http://host",
                          "host:6379"}) {
    EXPECT_FALSE(ParseRedisAddress(bad).has_value()) << bad;
  }
}

class JobQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Ready());
    ASSERT_TRUE(jobs_.Prepare());
  }

  // A job of the front end "frontend-a", reserved for a minute.
  bool Reserve(const std::string& id) {
    JobRecord job;
    job.id = id;
    job.type = "3gp";
    job.width = 176;
    job.height = 144;
    job.frontend = "frontend-a";
    return jobs_.Reserve(job, 60s);
  }
  // The same, queued.
  void Queue(const std::string& id, size_t maxQueue = 10) {
    ASSERT_TRUE(Reserve(id));
    ASSERT_EQ(jobs_.Enqueue(id, maxQueue), JobQueue::Queued::Yes);
  }

  testing_support::RedisProcess server_;
  RedisClient redis_{*ParseRedisAddress(server_.Url())};
  JobQueue jobs_{redis_};
};

TEST_F(JobQueueTest, AJobFinishesOnceAndItsFrontEndGetsThatOutcome) {
  Queue("job1");
  auto taken = jobs_.Take("worker-1", 60s);
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(taken->id, "job1");
  long long now = 0;
  auto job = jobs_.Begin(*taken, now);
  ASSERT_TRUE(job.has_value());
  EXPECT_EQ(job->attempts, 1);
  EXPECT_EQ(job->type, "3gp");
  EXPECT_EQ(job->width, 176);
  EXPECT_GT(job->deadlineMs, now);

  EXPECT_EQ(jobs_.Finish("job1", "done", "", "worker-1/1"), "finished");
  EXPECT_EQ(jobs_.Finish("job1", "failed", "late", "worker-2/2"), "done");  // a second run's outcome
  EXPECT_EQ(jobs_.Finish("job1", "done", "", "worker-1/1"), "finished");   // its answer lost, asked again
  EXPECT_EQ(jobs_.WaitForOutcome("job1"), "done");
  EXPECT_EQ(jobs_.WaitForOutcome("job1"), std::nullopt);
  auto counts = jobs_.Count();
  ASSERT_TRUE(counts.has_value());
  EXPECT_EQ(counts->waiting + counts->inFlight + counts->failures, 0);

  jobs_.Forget("job1");
  EXPECT_EQ(jobs_.Finish("job1", "done", "", "worker-1/1"), "");
  EXPECT_EQ(jobs_.JobIds(), std::vector<std::string>{});
}

TEST_F(JobQueueTest, ASilentWorkersJobIsClaimedByAnotherAndTheSilentOneLearnsIt) {
  Queue("job2");
  auto first = jobs_.Take("worker-1", 60s);
  ASSERT_TRUE(first.has_value());
  long long now = 0;
  ASSERT_TRUE(jobs_.Begin(*first, now).has_value());
  EXPECT_EQ(jobs_.Touch("worker-1", first->entry), JobQueue::Touched::Ours);
  // Just touched: not another's to claim, and no other job waits.
  EXPECT_FALSE(jobs_.Take("worker-2", 60s).has_value());

  std::this_thread::sleep_for(200ms);
  auto second = jobs_.Take("worker-2", 100ms);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->entry, first->entry);
  EXPECT_EQ(jobs_.Touch("worker-1", first->entry), JobQueue::Touched::Lost);
  auto job = jobs_.Begin(*second, now);
  ASSERT_TRUE(job.has_value());
  EXPECT_EQ(job->attempts, 2);

  // Queued again after a failed run: a third worker takes it as a new entry.
  ASSERT_TRUE(jobs_.Requeue(*second, false));
  EXPECT_FALSE(jobs_.Requeue(*second, false)) << "an entry is queued again once";
  auto third = jobs_.Take("worker-3", 60s);
  ASSERT_TRUE(third.has_value());
  EXPECT_NE(third->entry, second->entry);
  EXPECT_FALSE(jobs_.Begin(*second, now).has_value()) << "the old entry is no longer the job's";
  EXPECT_EQ(jobs_.Begin(*third, now).value_or(JobRecord{}).attempts, 3);
}

TEST_F(JobQueueTest, TheQueuesBoundCountsTheJobsNoWorkerHas) {
  Queue("job3", 1);
  ASSERT_TRUE(Reserve("job4"));
  EXPECT_EQ(jobs_.Enqueue("job4", 1), JobQueue::Queued::Full);
  ASSERT_TRUE(jobs_.Take("worker-1", 60s).has_value());
  EXPECT_EQ(jobs_.Enqueue("job4", 1), JobQueue::Queued::Yes);
  EXPECT_EQ(jobs_.Enqueue("job4", 1), JobQueue::Queued::NotReserved) << "queued twice";
  auto counts = jobs_.Count();
  ASSERT_TRUE(counts.has_value());
  EXPECT_EQ(counts->waiting, 1);
  EXPECT_EQ(counts->inFlight, 1);

  // A job failed while it waits leaves the queue and counts as a failure.
  EXPECT_EQ(jobs_.Finish("job4", "failed", "the conversion ran out of time", "frontend-a"), "finished");
  counts = jobs_.Count();
  ASSERT_TRUE(counts.has_value());
  EXPECT_EQ(counts->waiting, 0);
  EXPECT_EQ(counts->failures, 1);
  EXPECT_EQ(jobs_.Read("job4").value_or(JobRecord{}).why, "the conversion ran out of time");
}

}  // namespace
