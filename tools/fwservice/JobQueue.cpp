/*
 * Keeps jobs in Redis as one hash per job plus a stream whose entries carry only the job's id,
 * read through a consumer group. A job passes through Reserve, Enqueue, Take, Begin and Finish,
 * its state going from new to open to the final one; Requeue gives it a fresh entry and Forget
 * deletes the hash. These changes are Lua scripts, which Redis runs without interleaving other
 * clients. The hash's entry field names the one stream entry that counts, so Begin and Requeue can
 * turn down an outdated one.
 */
#include "tools/fwservice/JobQueue.h"

#include <thread>

namespace {

// These names are shared state: each process working on the same Redis must use the same ones.
constexpr const char* STREAM = "fwservice:jobs";
constexpr const char* GROUP = "workers";
// A set of the ids from Reserve until Forget, so jobs can be listed without scanning the keys.
constexpr const char* JOB_IDS = "fwservice:jobids";
// A running total: Finish raises it for the state "failed", and Forget does not lower it.
constexpr const char* FAILURES = "fwservice:failures";
// An outcome nobody took (its front end gone) does not stay for ever.
constexpr const char* OUTCOME_SECONDS = "86400";
// Entries of the pending list looked at per reclaim, before new jobs are read.
constexpr int MAX_RECLAIM_STEPS = 50;

std::string JobKey(const std::string& id) { return "fwservice:job:" + id; }
std::string OutcomeKey(const std::string& id) { return "fwservice:outcome:" + id; }

// Lua: Redis's clock in milliseconds.
#define LUA_NOW                                                          \
  "local t = redis.call('TIME') "                                        \
  "local now = tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000) "

// KEYS: job, job ids. ARGV: id, type, width, height, frontend, time limit (ms).
constexpr const char* RESERVE = LUA_NOW
    "redis.call('HSET', KEYS[1], 'type', ARGV[2], 'width', ARGV[3], 'height', ARGV[4], 'frontend', ARGV[5], "
    "  'deadline', now + tonumber(ARGV[6]), 'attempts', 0, 'state', 'new') "
    "redis.call('SADD', KEYS[2], ARGV[1]) "
    "return 1";

// KEYS: job, stream. ARGV: group, most waiting, id. 1 queued, 0 full, -1 not a reserved job.
constexpr const char* ENQUEUE =
    "if redis.call('HGET', KEYS[1], 'state') ~= 'new' then return -1 end "
    "local waiting = redis.call('XLEN', KEYS[2]) - redis.call('XPENDING', KEYS[2], ARGV[1])[1] "
    "if waiting >= tonumber(ARGV[2]) then return 0 end "
    "local entry = redis.call('XADD', KEYS[2], '*', 'job', ARGV[3]) "
    "redis.call('HSET', KEYS[1], 'state', 'open', 'entry', entry) "
    "return 1";

// KEYS: job, outcome, stream, failures. ARGV: state, why, group, finisher, outcome lifetime (s).
constexpr const char* FINISH =
    "local state = redis.call('HGET', KEYS[1], 'state') "
    "if not state then return '' end "
    "if state ~= 'open' and state ~= 'new' then "
    "  if redis.call('HGET', KEYS[1], 'finisher') == ARGV[4] then return 'finished' end "
    "  return state "
    "end "
    "local entry = redis.call('HGET', KEYS[1], 'entry') "
    "if entry then "
    "  redis.call('XACK', KEYS[3], ARGV[3], entry) "
    "  redis.call('XDEL', KEYS[3], entry) "
    "end "
    "redis.call('HSET', KEYS[1], 'state', ARGV[1], 'why', ARGV[2], 'finisher', ARGV[4]) "
    "redis.call('RPUSH', KEYS[2], ARGV[1]) "
    "redis.call('EXPIRE', KEYS[2], ARGV[5]) "
    "if ARGV[1] == 'failed' then redis.call('INCR', KEYS[4]) end "
    "return 'finished'";

// KEYS: job, stream. ARGV: entry, group. The job with Redis's time first, or nil.
constexpr const char* BEGIN = LUA_NOW
    "if redis.call('HGET', KEYS[1], 'state') ~= 'open' or redis.call('HGET', KEYS[1], 'entry') ~= ARGV[1] then "
    "  redis.call('XACK', KEYS[2], ARGV[2], ARGV[1]) "
    "  redis.call('XDEL', KEYS[2], ARGV[1]) "
    "  return false "
    "end "
    "redis.call('HINCRBY', KEYS[1], 'attempts', 1) "
    "local job = redis.call('HGETALL', KEYS[1]) "
    "table.insert(job, 1, now) "
    "return job";

// KEYS: stream. ARGV: group, consumer, entry.
constexpr const char* TOUCH =
    "local pending = redis.call('XPENDING', KEYS[1], ARGV[1], ARGV[3], ARGV[3], 1, ARGV[2]) "
    "if #pending == 0 then return 0 end "
    "redis.call('XCLAIM', KEYS[1], ARGV[1], ARGV[2], 0, ARGV[3], 'JUSTID') "
    "return 1";

// KEYS: job, stream. ARGV: group, entry, id, refund (1 or 0).
constexpr const char* REQUEUE =
    "if redis.call('HGET', KEYS[1], 'state') ~= 'open' or redis.call('HGET', KEYS[1], 'entry') ~= ARGV[2] then "
    "  return 0 "
    "end "
    "redis.call('XACK', KEYS[2], ARGV[1], ARGV[2]) "
    "redis.call('XDEL', KEYS[2], ARGV[2]) "
    "redis.call('HSET', KEYS[1], 'entry', redis.call('XADD', KEYS[2], '*', 'job', ARGV[3])) "
    "if ARGV[4] == '1' then redis.call('HINCRBY', KEYS[1], 'attempts', -1) end "
    "return 1";

// KEYS: job, outcome, job ids. ARGV: id.
constexpr const char* FORGET =
    "redis.call('DEL', KEYS[1], KEYS[2]) "
    "redis.call('SREM', KEYS[3], ARGV[1]) "
    "return 1";

// KEYS: stream, failures. ARGV: group. {waiting, in flight, failures}.
constexpr const char* COUNT =
    "local failures = tonumber(redis.call('GET', KEYS[2]) or '0') "
    "if redis.call('EXISTS', KEYS[1]) == 0 then return {0, 0, failures} end "
    "local pending = redis.call('XPENDING', KEYS[1], ARGV[1])[1] "
    "return {redis.call('XLEN', KEYS[1]) - pending, pending, failures}";

// Covers both ways to fail: no reply at all and an error reply from Redis.
bool Answered(const std::optional<RedisReply>& reply) { return reply && !reply->IsError(); }

// A job from the flat field, value list of a hash.
JobRecord JobFromFields(const std::string& id, const std::vector<RedisReply>& fields, size_t first) {
  JobRecord job;
  job.id = id;
  // Names and values alternate, so the step is two and a trailing name without a value is ignored.
  // Fields not named below, such as entry and finisher, are skipped, and absent ones leave the
  // record's defaults.
  for (size_t i = first; i + 1 < fields.size(); i += 2) {
    const std::string& field = fields[i].text;
    const RedisReply& value = fields[i + 1];
    if (field == "type") job.type = value.text;
    if (field == "width") job.width = static_cast<int>(value.Number().value_or(0));
    if (field == "height") job.height = static_cast<int>(value.Number().value_or(0));
    if (field == "frontend") job.frontend = value.text;
    if (field == "deadline") job.deadlineMs = value.Number().value_or(0);
    if (field == "attempts") job.attempts = value.Number().value_or(0);
    if (field == "state") job.state = value.text;
    if (field == "why") job.why = value.text;
  }
  return job;
}

// The first entry of a list of stream entries ([[entry, [field, value, ...]], ...]).
std::optional<JobQueue::Taken> FirstEntry(const RedisReply& entries) {
  for (const RedisReply& entry : entries.elements) {
    if (entry.elements.size() < 2) continue;  // an entry deleted meanwhile
    const std::vector<RedisReply>& fields = entry.elements[1].elements;
    for (size_t i = 0; i + 1 < fields.size(); i += 2) {
      if (fields[i].text == "job") return JobQueue::Taken{entry.elements[0].text, fields[i + 1].text};
    }
  }
  return std::nullopt;
}

}  // namespace

JobQueue::JobQueue(RedisClient& redis) : redis_(redis) {}

bool JobQueue::Prepare() {
  // Starting the group at "0" makes it deliver entries that were in the stream before it, and
  // MKSTREAM creates a missing stream. BUSYGROUP means the group already exists, which makes
  // repeated calls harmless.
  auto reply = redis_.Run({"XGROUP", "CREATE", STREAM, GROUP, "0", "MKSTREAM"});
  return reply && (!reply->IsError() || reply->text.starts_with("BUSYGROUP"));
}

// Writes the hash and the id but no stream entry, so no worker can take the job before Enqueue.
// The deadline is Redis's clock plus timeLimit, which spares the machines from having to agree on
// the time.
bool JobQueue::Reserve(const JobRecord& job, std::chrono::milliseconds timeLimit) {
  return Answered(redis_.Eval(RESERVE, {JobKey(job.id), JOB_IDS},
                              {job.id, job.type, std::to_string(job.width), std::to_string(job.height), job.frontend,
                               std::to_string(timeLimit.count())}));
}

// Only waiting entries count against maxQueue, not those a worker holds: with 7 entries in the
// stream and 3 pending, 4 wait, so a maxQueue of 4 gives Full and 5 lets the job in. A job that is
// Full stays in state new and can be tried again.
JobQueue::Queued JobQueue::Enqueue(const std::string& id, size_t maxQueue) {
  auto reply = redis_.Eval(ENQUEUE, {JobKey(id), STREAM}, {GROUP, std::to_string(maxQueue), id});
  // A Redis that lost its data (no append-only file) lost the group too.
  if (reply && reply->IsError() && reply->text.starts_with("NOGROUP") && Prepare()) {
    // Repeating is harmless, as the script meets the missing group before it writes anything.
    reply = redis_.Eval(ENQUEUE, {JobKey(id), STREAM}, {GROUP, std::to_string(maxQueue), id});
  }
  if (!Answered(reply)) return Queued::Unreachable;
  return reply->integer == 1 ? Queued::Yes : reply->integer == 0 ? Queued::Full : Queued::NotReserved;
}

// BLPOP removes the outcome it returns, so a single waiter gets it. An empty result means only
// that nothing came within about a second; the caller decides whether to ask again.
std::optional<std::string> JobQueue::WaitForOutcome(const std::string& id) {
  auto reply = redis_.Run({"BLPOP", OutcomeKey(id), "1"});
  if (!Answered(reply)) {
    // Redis away: the second is spent here, not in a loop of the caller's.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return std::nullopt;
  }
  // A pop gives the key and the value; a time-out gives a nil reply without elements.
  if (reply->elements.size() != 2) return std::nullopt;
  return reply->elements[1].text;
}

// Does not touch the stream. An entry still waiting there is dropped by Begin, which finds no open
// job for it.
void JobQueue::Forget(const std::string& id) { redis_.Eval(FORGET, {JobKey(id), OutcomeKey(id), JOB_IDS}, {id}); }

// Jobs whose worker went quiet come before new ones: an entry pending for claimAfter without a
// Touch moves to this consumer. Claiming alone does not start the job; Begin must still confirm
// that the entry counts.
std::optional<JobQueue::Taken> JobQueue::Take(const std::string& consumer, std::chrono::milliseconds claimAfter) {
  std::string cursor = "0-0";
  for (int step = 0; step < MAX_RECLAIM_STEPS; ++step) {
    auto reply = redis_.Run({"XAUTOCLAIM", STREAM, GROUP, consumer, std::to_string(claimAfter.count()), cursor,
                             "COUNT", "1"});
    if (reply && reply->IsError() && reply->text.starts_with("NOGROUP")) {
      Prepare();
      return std::nullopt;
    }
    if (!Answered(reply) || reply->elements.size() < 2) return std::nullopt;
    if (auto taken = FirstEntry(reply->elements[1])) return taken;
    // An empty batch does not mean the end of the pending list. Redis returns the place to go on
    // from, and "0-0" once the list has been walked through.
    cursor = reply->elements[0].text;
    if (cursor == "0-0") break;
  }
  // The ">" asks for entries not yet delivered to any consumer, and the call blocks for up to 1000
  // ms, so a caller's loop does not spin on an empty queue.
  auto reply = redis_.Run({"XREADGROUP", "GROUP", GROUP, consumer, "COUNT", "1", "BLOCK", "1000", "STREAMS", STREAM, ">"});
  if (!Answered(reply) || reply->elements.empty() || reply->elements[0].elements.size() < 2) return std::nullopt;
  return FirstEntry(reply->elements[0].elements[1]);
}

// Adds the attempt before reading the hash, so the first run sees attempts at 1. An entry that is
// not the open job's current one is acknowledged and deleted, and the result is empty, as it is
// when Redis fails; nowMs is then left unchanged.
std::optional<JobRecord> JobQueue::Begin(const Taken& taken, long long& nowMs) {
  auto reply = redis_.Eval(BEGIN, {JobKey(taken.id), STREAM}, {taken.entry, GROUP});
  if (!Answered(reply) || reply->kind != RedisReply::Kind::Array || reply->elements.empty()) return std::nullopt;
  nowMs = reply->elements[0].Number().value_or(0);
  // Element 0 is the time the script put in front, so the fields start at 1.
  return JobFromFields(taken.id, reply->elements, 1);
}

// Claims the entry again for the same consumer, which resets its idle time and so keeps Take
// elsewhere from reclaiming it. Lost means the entry is no longer pending for this consumer;
// Unknown says nothing about ownership, only that Redis gave no usable answer.
JobQueue::Touched JobQueue::Touch(const std::string& consumer, const std::string& entry) {
  auto reply = redis_.Eval(TOUCH, {STREAM}, {GROUP, consumer, entry});
  if (!Answered(reply)) return Touched::Unknown;
  return reply->integer == 1 ? Touched::Ours : Touched::Lost;
}

// Swaps the entry for a new one at the end of the stream, which makes the old one outdated. A
// refund takes back the attempt Begin counted, so 2 becomes 1 again. False can also mean that the
// job is finished or has another entry.
bool JobQueue::Requeue(const Taken& taken, bool refund) {
  auto reply = redis_.Eval(REQUEUE, {JobKey(taken.id), STREAM}, {GROUP, taken.entry, taken.id, refund ? "1" : "0"});
  return Answered(reply) && reply->integer == 1;
}

// The first finisher wins. It gets "finished", also when it repeats the call after a lost reply,
// without a second outcome or failure being recorded. Another finisher gets the state already
// stored, and an unknown job gives an empty string. A job still in state new can be finished too;
// it has no entry to remove.
std::optional<std::string> JobQueue::Finish(const std::string& id, const std::string& state, const std::string& why,
                                            const std::string& finisher) {
  auto reply = redis_.Eval(FINISH, {JobKey(id), OutcomeKey(id), STREAM, FAILURES}, {state, why, GROUP, finisher, OUTCOME_SECONDS});
  if (!Answered(reply)) return std::nullopt;
  return reply->text;
}

// For an unknown id HGETALL gives an empty list, so the result is a record with just the id filled
// in, not an empty optional.
std::optional<JobRecord> JobQueue::Read(const std::string& id) {
  auto reply = redis_.Run({"HGETALL", JobKey(id)});
  if (!Answered(reply)) return std::nullopt;
  return JobFromFields(id, reply->elements, 0);
}

// Finished jobs are included until they are forgotten, and the order is arbitrary.
std::optional<std::vector<std::string>> JobQueue::JobIds() {
  auto reply = redis_.Run({"SMEMBERS", JOB_IDS});
  if (!Answered(reply)) return std::nullopt;
  std::vector<std::string> ids;
  for (const RedisReply& id : reply->elements) ids.push_back(id.text);
  return ids;
}

// Waiting is the stream's length less the pending entries, so 7 entries with 3 pending give 4 and
// 3. A stream that does not exist yet counts as empty.
std::optional<JobQueue::Counts> JobQueue::Count() {
  auto reply = redis_.Eval(COUNT, {STREAM, FAILURES}, {GROUP});
  if (!Answered(reply) || reply->elements.size() != 3) return std::nullopt;
  return Counts{reply->elements[0].integer, reply->elements[1].integer, reply->elements[2].integer};
}

std::optional<long long> JobQueue::NowMs() {
  auto reply = redis_.Run({"TIME"});
  if (!Answered(reply) || reply->elements.size() != 2) return std::nullopt;
  auto seconds = reply->elements[0].Number();
  auto micros = reply->elements[1].Number();
  if (!seconds || !micros) return std::nullopt;
  // The same arithmetic as in the scripts, so the result compares directly with deadlineMs: 12 s
  // and 345678 µs give 12345.
  return *seconds * 1000 + *micros / 1000;
}
