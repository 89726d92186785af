#pragma once
// Who of a cluster is alive: every front end and worker notes in Redis, by Redis's clock,
// when it was last seen (a sorted set per role, fwservice:seen:frontend and
// fwservice:seen:worker), so that the others can tell a member gone from one that is busy.

#include <chrono>
#include <optional>
#include <string>

#include "tools/fwservice/RedisClient.h"

enum class MemberRole { FrontEnd, Worker };

// How often a member is noted as seen, and a worker tells that its job still runs: four
// times per claimAfter, at most four times a second.
std::chrono::milliseconds BeatInterval(std::chrono::seconds claimAfter);

class ClusterPresence {
 public:
  explicit ClusterPresence(RedisClient& redis);

  // Notes the member as seen now; Redis's time now, or nothing when Redis cannot be reached.
  std::optional<long long> Beat(MemberRole role, const std::string& member);
  // When the member was last seen (Redis time, ms); 0 when never; nothing when unreachable.
  std::optional<long long> LastSeen(MemberRole role, const std::string& member);
  // How many members of the role were seen within the last withinMs milliseconds.
  std::optional<long long> SeenWithin(MemberRole role, long long withinMs);

  // A member's id: its role and 16 random hexadecimal digits ("worker-0123456789abcdef").
  static std::string NewMemberId(MemberRole role);
  // The role of an id of that form; nothing for any other text.
  static std::optional<MemberRole> RoleOfMemberId(const std::string& member);

 private:
  RedisClient& redis_;
};
