#pragma once
// Where a cluster's Redis is reached: "redis://HOST[:PORT][/DB]" (port 6379 unless given,
// database 0 unless given) or "unix:PATH" (a Unix socket, database 0).

#include <optional>
#include <string>
#include <string_view>

struct RedisAddress {
  std::string host;        // empty for a Unix socket
  int port = 6379;
  std::string socketPath;  // empty for TCP
  int database = 0;
};

// Nothing for an address of another form, an empty host or path, a port outside 1 to 65535
// or a database number outside 0 to 65535.
std::optional<RedisAddress> ParseRedisAddress(std::string_view text);
