// A front end of a cluster: ServiceBackend over Redis and the shared data folder.

#include "tools/fwservice/ClusterMember.h"
#include "tools/fwservice/JobQueue.h"
#include "tools/fwservice/QueuedConversions.h"
#include "tools/fwservice/RedisIndex.h"
#include "tools/fwservice/ServiceBackend.h"

namespace fs = std::filesystem;

namespace {

// Owns everything a front end needs for its life in the cluster and lends the index, the converter
// and the work folder through the ServiceBackend interface.
class FrontEndBackend final : public ServiceBackend {
 public:
  FrontEndBackend(const ServiceOptions& options, const RedisAddress& address, const std::atomic<bool>& stopping)
      : redis_(address),
        jobs_(redis_),
        member_(redis_, jobs_, MemberRole::FrontEnd, options.dataFolder, options.cluster.claimAfter),
        index_(redis_),
        converter_(jobs_, options.dataFolder, member_.Id(), options.conversion.timeLimit, options.cluster.maxQueue,
                   stopping) {}

  bool Join(std::string& why) { return member_.Join(why); }

  StoredIndex& Index() override { return index_; }
  Conversions& Converter() override { return converter_; }
  const fs::path& WorkFolder() const override { return member_.WorkFolder(); }

 private:
  // The order of these members is the order they are built in: the queue, member and index are
  // made from redis_, and converter_ needs jobs_ and the id of member_. Moving one up would hand
  // out something not yet built.
  RedisClient redis_;
  JobQueue jobs_;
  ClusterMember member_;
  RedisIndex index_;
  QueuedConversions converter_;
};

}  // namespace

std::unique_ptr<ServiceBackend> OpenFrontEndBackend(const ServiceOptions& options,
                                                    const std::atomic<bool>& stopping, std::string& why) {
  auto address = ParseRedisAddress(options.cluster.redis);
  if (!address) {
    why = "not a Redis address: " + options.cluster.redis;
    return nullptr;
  }
  // Building and joining are separate steps so that a failed Join can report why; the backend is
  // then destroyed again and the caller gets null.
  auto backend = std::make_unique<FrontEndBackend>(options, *address, stopping);
  if (!backend->Join(why)) return nullptr;
  return backend;
}
