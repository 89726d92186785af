#pragma once
// The stored names of a cluster, in the Redis set fwservice:stored that every front end
// reads: a file stored through one front end is served and deleted by any other.

#include "tools/fwservice/RedisClient.h"
#include "tools/fwservice/StoredIndex.h"

class RedisIndex final : public StoredIndex {
 public:
  explicit RedisIndex(RedisClient& redis) : redis_(redis) {}

  bool Add(const std::string& name) override;
  std::optional<bool> Contains(const std::string& name) override;
  void Remove(const std::string& name) override;

 private:
  RedisClient& redis_;
};
