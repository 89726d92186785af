/*
 * Sends commands to Redis over pooled hiredis connections and copies each answer into a RedisReply
 * that owns its data. Run takes an idle connection or makes one, and gives it back once an answer
 * has come; Check and Eval go through it. A connection belongs to one call while it is in use, so
 * the mutex guards just the idle list and is not held during network traffic.
 */
#include "tools/fwservice/RedisClient.h"

#include <hiredis.h>

#include <sys/time.h>

#include <charconv>
#include <cstdio>

#include "tools/fwservice/ExchangeLog.h"

namespace {

// Seconds, then microseconds: making a connection may take two seconds before it counts as failed.
constexpr timeval CONNECT_TIMEOUT{2, 0};
// Longer than any blocking command of ours waits.
constexpr timeval ANSWER_TIMEOUT{10, 0};
// Connections kept for reuse; more are made while many threads talk at once.
constexpr size_t MAX_IDLE = 16;

// Copies a whole hiredis answer, nested arrays included, so that the original can be freed at
// once. Types without a case here come out as Nil.
RedisReply Copy(const redisReply& reply) {
  RedisReply copy;
  switch (reply.type) {
    case REDIS_REPLY_INTEGER:
      copy.kind = RedisReply::Kind::Integer;
      copy.integer = reply.integer;
      break;
    case REDIS_REPLY_STRING:
    case REDIS_REPLY_STATUS:
    case REDIS_REPLY_ERROR:
      copy.kind = reply.type == REDIS_REPLY_STRING   ? RedisReply::Kind::Text
                  : reply.type == REDIS_REPLY_STATUS ? RedisReply::Kind::Status
                                                     : RedisReply::Kind::Error;
      // Copied by length, since an answer may hold zero bytes.
      copy.text.assign(reply.str, reply.len);
      break;
    case REDIS_REPLY_ARRAY:
      copy.kind = RedisReply::Kind::Array;
      for (size_t i = 0; i < reply.elements; ++i) copy.elements.push_back(Copy(*reply.element[i]));
      break;
    default:
      break;
  }
  return copy;
}

}  // namespace

std::optional<long long> RedisReply::Number() const {
  if (kind == Kind::Integer) return integer;
  long long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number: "12" gives 12, while "12a", an empty text and a Status give
  // nothing.
  if (kind != Kind::Text || text.empty() || error != std::errc{} || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

struct RedisClient::Connection {
  struct Free {
    void operator()(redisContext* open) const { redisFree(open); }
  };
  std::unique_ptr<redisContext, Free> context;
  bool reused = false;  // taken from the pool: it may have gone stale meanwhile
};

RedisClient::RedisClient(RedisAddress address) : address_(std::move(address)) {
  shown_ = address_.socketPath.empty() ? address_.host + ":" + std::to_string(address_.port) : address_.socketPath;
}

// Defined here because destroying idle_ needs the complete Connection type, which the header just
// declares.
RedisClient::~RedisClient() = default;

std::unique_ptr<RedisClient::Connection> RedisClient::Connect(std::string& why) const {
  auto connection = std::make_unique<Connection>();
  connection->context.reset(address_.socketPath.empty()
                                ? redisConnectWithTimeout(address_.host.c_str(), address_.port, CONNECT_TIMEOUT)
                                : redisConnectUnixWithTimeout(address_.socketPath.c_str(), CONNECT_TIMEOUT));
  redisContext* context = connection->context.get();
  // hiredis returns null when it has no memory for a context; other failures come as a context
  // with err set.
  if (!context || context->err) {
    why = context ? context->errstr : "no memory for a connection";
    return nullptr;
  }
  redisSetTimeout(context, ANSWER_TIMEOUT);
  if (address_.socketPath.empty()) redisEnableKeepAlive(context);
  // A new connection starts in database 0, so any other must be selected before the connection is
  // handed out.
  if (address_.database != 0) {
    std::string database = std::to_string(address_.database);
    const char* words[] = {"SELECT", database.c_str()};
    auto* reply = static_cast<redisReply*>(redisCommandArgv(context, 2, words, nullptr));
    bool selected = reply && reply->type == REDIS_REPLY_STATUS;
    why = reply && reply->type == REDIS_REPLY_ERROR ? std::string(reply->str, reply->len) : context->errstr;
    if (reply) freeReplyObject(reply);
    if (!selected) return nullptr;
  }
  return connection;
}

std::unique_ptr<RedisClient::Connection> RedisClient::TakeIdle() {
  std::lock_guard lock(mutex_);
  if (idle_.empty()) return nullptr;
  auto connection = std::move(idle_.back());
  idle_.pop_back();
  connection->reused = true;
  return connection;
}

// With 16 already idle the connection is not kept, and it closes when the parameter is destroyed.
void RedisClient::GiveBack(std::unique_ptr<Connection> connection) {
  std::lock_guard lock(mutex_);
  if (idle_.size() < MAX_IDLE) idle_.push_back(std::move(connection));
}

void RedisClient::DropIdle() {
  std::lock_guard lock(mutex_);
  idle_.clear();
}

void RedisClient::Report(bool reachable, const std::string& why) {
  // The exchange returns the earlier state, so of several threads that see the same change one
  // logs it. The state starts as reachable, so a first success logs nothing.
  if (reachable_.exchange(reachable) == reachable) return;
  LogNote(reachable ? "Redis at " + shown_ + " answers again" : "Redis at " + shown_ + " cannot be reached: " + why);
}

bool RedisClient::Check(std::string& why) {
  auto answer = Run({"PING"});
  if (answer && !answer->IsError()) return true;
  why = answer ? answer->text : "Redis at " + shown_ + " cannot be reached";
  return false;
}

// Sends the command at most twice: a retry follows just when a pooled connection broke, and its
// replacement is new, so a second break ends the loop. A break does not tell whether Redis ran the
// command, so callers must allow for its having run twice.
std::optional<RedisReply> RedisClient::Run(const std::vector<std::string>& words) {
  std::vector<const char*> pointers;
  std::vector<size_t> lengths;
  for (const std::string& word : words) {
    pointers.push_back(word.data());
    lengths.push_back(word.size());
  }
  std::unique_ptr<Connection> connection = TakeIdle();
  for (;;) {
    std::string why;
    if (!connection) connection = Connect(why);
    if (!connection) {
      Report(false, why);
      return std::nullopt;
    }
    auto* reply = static_cast<redisReply*>(redisCommandArgv(connection->context.get(), static_cast<int>(words.size()),
                                                            pointers.data(), lengths.data()));
    // An error answer of Redis also lands here: the connection still works and goes back to the
    // pool.
    if (reply) {
      RedisReply copy = Copy(*reply);
      freeReplyObject(reply);
      GiveBack(std::move(connection));
      Report(true, "");
      return copy;
    }
    // The reason and the flag are read before reset frees the connection that holds them.
    why = connection->context->errstr;
    bool stale = connection->reused;
    connection.reset();
    if (!stale) {
      Report(false, why);
      return std::nullopt;
    }
    // The others kept idle were made before the same break.
    DropIdle();
  }
}

std::optional<RedisReply> RedisClient::Eval(std::string_view script, const std::vector<std::string>& keys,
                                            const std::vector<std::string>& args) {
  // EVAL takes the number of keys before the keys: one key and two arguments give EVAL, script,
  // "1", key, argument, argument. The script sees them as KEYS and ARGV.
  std::vector<std::string> words = {"EVAL", std::string(script), std::to_string(keys.size())};
  words.insert(words.end(), keys.begin(), keys.end());
  words.insert(words.end(), args.begin(), args.end());
  return Run(words);
}
