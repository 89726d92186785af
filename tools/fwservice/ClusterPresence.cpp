/*
 * Keeps one Redis sorted set per role, with member ids as entries and the time each was last seen,
 * in milliseconds, as scores. Beat writes a score, and LastSeen and SeenWithin read them back.
 * Both scripts take the time from Redis, so the clocks of the members' machines need not agree. An
 * empty result means no usable answer from Redis, which callers must keep apart from 0.
 */
#include "tools/fwservice/ClusterPresence.h"

#include <algorithm>

#include "tools/fwservice/FileStore.h"

namespace {

// NewMemberId cuts to this length and RoleOfMemberId demands it, so ids already in use stop being
// recognised when it changes.
constexpr size_t MEMBER_DIGITS = 16;
// Members not seen for a day are no longer listed.
constexpr long long FORGOTTEN_AFTER_MS = 86400000;

const char* RoleName(MemberRole role) { return role == MemberRole::FrontEnd ? "frontend" : "worker"; }
std::string SeenKey(MemberRole role) { return std::string("fwservice:seen:") + RoleName(role); }

// KEYS: seen. ARGV: member, forgotten after (ms).
constexpr const char* BEAT =
    "local t = redis.call('TIME') "
    "local now = tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000) "
    "redis.call('ZADD', KEYS[1], now, ARGV[1]) "
    "redis.call('ZREMRANGEBYSCORE', KEYS[1], '-inf', now - tonumber(ARGV[2])) "
    "return now";

// KEYS: seen. ARGV: within (ms).
constexpr const char* SEEN_WITHIN =
    "local t = redis.call('TIME') "
    "local now = tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000) "
    "return redis.call('ZCOUNT', KEYS[1], now - tonumber(ARGV[1]), '+inf')";

}  // namespace

std::chrono::milliseconds BeatInterval(std::chrono::seconds claimAfter) {
  // The division is in whole seconds: 30 s gives 7 s, and anything under 4 s gives 0, which the
  // floor raises to 250 ms.
  return std::max<std::chrono::milliseconds>(std::chrono::milliseconds(250), claimAfter / 4);
}

ClusterPresence::ClusterPresence(RedisClient& redis) : redis_(redis) {}

std::optional<long long> ClusterPresence::Beat(MemberRole role, const std::string& member) {
  auto reply = redis_.Eval(BEAT, {SeenKey(role)}, {member, std::to_string(FORGOTTEN_AFTER_MS)});
  if (!reply || reply->IsError()) return std::nullopt;
  return reply->integer;
}

std::optional<long long> ClusterPresence::LastSeen(MemberRole role, const std::string& member) {
  auto reply = redis_.Run({"ZSCORE", SeenKey(role), member});
  if (!reply || reply->IsError()) return std::nullopt;
  // A member without an entry, also one dropped by Beat after a day, reads as seen at time 0, so
  // any age worked out from it is huge.
  if (reply->kind == RedisReply::Kind::Nil) return 0;
  return reply->Number();
}

std::optional<long long> ClusterPresence::SeenWithin(MemberRole role, long long withinMs) {
  auto reply = redis_.Eval(SEEN_WITHIN, {SeenKey(role)}, {std::to_string(withinMs)});
  if (!reply || reply->IsError()) return std::nullopt;
  return reply->integer;
}

std::string ClusterPresence::NewMemberId(MemberRole role) {
  return std::string(RoleName(role)) + "-" + FileStore::NewName().substr(0, MEMBER_DIGITS);
}

std::optional<MemberRole> ClusterPresence::RoleOfMemberId(const std::string& member) {
  for (MemberRole role : {MemberRole::FrontEnd, MemberRole::Worker}) {
    std::string prefix = std::string(RoleName(role)) + "-";
    // A worker's id is 7 + 16 = 23 characters, a front end's 9 + 16 = 25; upper-case digits are
    // turned down below.
    if (member.size() != prefix.size() + MEMBER_DIGITS || !member.starts_with(prefix)) continue;
    if (member.find_first_not_of("0123456789abcdef", prefix.size()) == std::string::npos) return role;
  }
  return std::nullopt;
}
