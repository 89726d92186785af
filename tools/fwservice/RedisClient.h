#pragma once
// A cluster's Redis as the roles of fwservice use it: one command at a time from any thread,
// each on a connection of a small pool (hiredis beneath). A command that meets a connection
// gone stale (Redis restarted, the network dropped) is sent once more on a new one; while
// Redis cannot be reached commands fail at once, and the log says so once, and once more
// when Redis answers again.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/fwservice/RedisAddress.h"

struct RedisReply {
  enum class Kind { Nil, Integer, Text, Status, Error, Array };
  Kind kind = Kind::Nil;
  long long integer = 0;
  std::string text;  // of Text, Status and Error
  std::vector<RedisReply> elements;

  bool IsError() const { return kind == Kind::Error; }
  // An integer answer, or a text that is one (hash fields come as text); nothing otherwise.
  std::optional<long long> Number() const;
};

class RedisClient {
 public:
  explicit RedisClient(RedisAddress address);
  ~RedisClient();
  RedisClient(const RedisClient&) = delete;
  RedisClient& operator=(const RedisClient&) = delete;

  // Whether Redis answers now; why gets the reason when it does not.
  bool Check(std::string& why);

  // The answer to one command (an error answer of Redis included); nothing when Redis could
  // not be reached or the connection broke. A blocking command must block for less than
  // ten seconds.
  std::optional<RedisReply> Run(const std::vector<std::string>& words);
  // A Lua script, run by Redis with no other command between its steps.
  std::optional<RedisReply> Eval(std::string_view script, const std::vector<std::string>& keys,
                                 const std::vector<std::string>& args);

 private:
  struct Connection;
  std::unique_ptr<Connection> Connect(std::string& why) const;
  std::unique_ptr<Connection> TakeIdle();
  void GiveBack(std::unique_ptr<Connection> connection);
  void DropIdle();
  void Report(bool reachable, const std::string& why);

  RedisAddress address_;
  std::string shown_;  // the address as messages name it
  std::mutex mutex_;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::atomic<bool> reachable_{true};
};
