/*
 * Takes one reading of the job counts and of both roles' presence over a single Redis client, then
 * prints them together. Everything is read before the first line is printed, so a failed reading
 * leaves no partial status on standard output.
 */
#include "tools/fwservice/ClusterStatus.h"

#include <cstdio>

#include "tools/fwservice/ClusterPresence.h"
#include "tools/fwservice/ExchangeLog.h"
#include "tools/fwservice/JobQueue.h"

namespace {

constexpr long long MINUTE_MS = 60000;

}  // namespace

int PrintClusterStatus(const ClusterOptions& cluster) {
  auto address = ParseRedisAddress(cluster.redis);
  if (!address) {
    LogNote("not a Redis address: " + cluster.redis);
    return 1;
  }
  RedisClient redis(*address);
  JobQueue jobs(redis);
  ClusterPresence presence(redis);
  auto counts = jobs.Count();
  auto workers = presence.SeenWithin(MemberRole::Worker, MINUTE_MS);
  auto frontEnds = presence.SeenWithin(MemberRole::FrontEnd, MINUTE_MS);
  // These test whether there is an answer, not its value: a cluster with 0 workers is still
  // printed and gives exit code 0.
  if (!counts || !workers || !frontEnds) {
    LogNote("the cluster's Redis at " + cluster.redis + " cannot be reached");
    return 1;
  }
  std::printf("queue length: %lld\njobs in flight: %lld\nworkers seen in the last minute: %lld\n"
              "front ends seen in the last minute: %lld\nfailures: %lld\n",
              counts->waiting, counts->inFlight, *workers, *frontEnds, counts->failures);
  return 0;
}
