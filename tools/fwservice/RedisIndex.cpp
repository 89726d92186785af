/*
 * Keeps the list of stored names in one Redis set, with a single command per operation.
 */
#include "tools/fwservice/RedisIndex.h"

namespace {

constexpr const char* STORED = "fwservice:stored";

}  // namespace

bool RedisIndex::Add(const std::string& name) {
  auto reply = redis_.Run({"SADD", STORED, name});
  // SADD answers 0 for a name already listed, which counts as success too.
  return reply && !reply->IsError();
}

std::optional<bool> RedisIndex::Contains(const std::string& name) {
  auto reply = redis_.Run({"SISMEMBER", STORED, name});
  if (!reply || reply->IsError()) return std::nullopt;
  return reply->integer == 1;
}

void RedisIndex::Remove(const std::string& name) { redis_.Run({"SREM", STORED, name}); }
