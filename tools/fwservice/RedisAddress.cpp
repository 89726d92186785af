/*
 * Parses a Redis address by cutting it from the right: database, then port, then host. Any part
 * that does not fit rejects the whole address.
 */
#include "tools/fwservice/RedisAddress.h"

#include <charconv>

namespace {

bool NumberIn(std::string_view digits, int low, int high, int& value) {
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The number must fill the whole text, so "6379x" fails, and so does the empty text after a
  // trailing colon or slash.
  return !digits.empty() && error == std::errc{} && end == digits.data() + digits.size() && value >= low &&
         value <= high;
}

}  // namespace

std::optional<RedisAddress> ParseRedisAddress(std::string_view text) {
  RedisAddress address;
  if (text.starts_with("unix:")) {
    address.socketPath = std::string(text.substr(5));
    if (address.socketPath.empty()) return std::nullopt;
    return address;
  }
  if (!text.starts_with("redis://")) return std::nullopt;
  std::string_view rest = text.substr(8);
  size_t slash = rest.find('/');
  if (slash != std::string_view::npos) {
    if (!NumberIn(rest.substr(slash + 1), 0, 65535, address.database)) return std::nullopt;
    rest = rest.substr(0, slash);
  }
  // In "[::1]:6380" no bracket follows the last colon, so 6380 is the port; in "[::1]" one does,
  // and the default port stays.
  size_t colon = rest.rfind(':');
  // A bracketed IPv6 host keeps its colons.
  if (colon != std::string_view::npos && rest.find(']', colon) == std::string_view::npos) {
    if (!NumberIn(rest.substr(colon + 1), 1, 65535, address.port)) return std::nullopt;
    rest = rest.substr(0, colon);
  }
  if (rest.starts_with('[') && rest.ends_with(']')) rest = rest.substr(1, rest.size() - 2);
  if (rest.empty() || rest.find_first_of("@[]/") != std::string_view::npos) return std::nullopt;
  address.host = std::string(rest);
  return address;
}
