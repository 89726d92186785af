/*
 * Turns the argument words into a CommandLine. The first word may choose a role; the rest are read
 * as pairs of name and value, each given to TakeOption, which tries the table of numeric options
 * and then the text options. Accepted values are written straight into the result, so options not
 * given keep their defaults and the last of a repeated option wins. A single bad pair, or a role
 * without its Redis address or data folder, discards the whole result.
 */
#include "tools/fwservice/CommandLine.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "tools/fwservice/RedisAddress.h"

namespace {

void PrintUsage() {
  std::fputs(
      "usage: fwservice --port P --delete-port Q --data DIR [--host ADDRESS] [--public-url URL]\n"
      "                 [--max-body BYTES] [--exit-after SECONDS]\n"
      "                 [--idle-timeout SECONDS] [--header-timeout SECONDS] [--request-timeout SECONDS]\n"
      "                 [--max-header-bytes BYTES] [--max-header-lines N] [--max-connections N]\n"
      "                 [--max-ranges N] [--convert-timeout SECONDS] [--max-convert-output BYTES]\n"
      "                 [--max-conversions N]\n"
      "                 [--redis URL [--max-queue N] [--claim-after SECONDS]]\n"
      "       fwservice --worker --redis URL --data DIR [--max-conversions N] [--max-attempts N]\n"
      "                 [--claim-after SECONDS] [--convert-timeout SECONDS] [--max-convert-output BYTES]\n"
      "                 [--exit-after SECONDS]\n"
      "       fwservice --status --redis URL\n"
      "URL: redis://HOST[:PORT][/DB] or unix:PATH\n",
      stderr);
}

// Accepts a decimal number only if the whole text is used up and it lies within low and high, both
// included. errno is cleared first because strtoll sets it on overflow but does not reset it on
// success. Empty text fails on end == text, and "80x" fails because end stops at the x. value is
// written even when the answer is false, so it counts only after true.
bool Number(const char* text, long long low, long long high, long long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(text, &end, 10);
  return errno == 0 && end != text && *end == '\0' && value >= low && value <= high;
}

// The roles an option is taken by.
constexpr unsigned SERVICE = 1;
// Each role is a bit of its own, so an option's roles can be combined: SERVICE | WORKER is 3, and
// 3 & STATUS is 0.
constexpr unsigned WORKER = 2;
constexpr unsigned STATUS = 4;

unsigned RoleBit(ServiceRole role) {
  return role == ServiceRole::Service ? SERVICE : role == ServiceRole::Worker ? WORKER : STATUS;
}

// The numeric options: name, roles, range, and where the value goes.
struct NumberOption {
  const char* name;
  unsigned roles;
  long long low;
  long long high;
  // Runs only after the range check, so the bounds of an entry must fit the type its setter casts
  // to.
  std::function<void(CommandLine&, long long)> set;
};

// The connection limits are held in milliseconds: a count of 10 becomes 10000 ms.
std::chrono::milliseconds Seconds(long long count) { return std::chrono::seconds(count); }

// A new numeric option needs only an entry here, plus its line in the usage text. Both bounds are
// accepted values. Only the two ports and --exit-after may be 0.
const NumberOption NUMBER_OPTIONS[] = {
    {"--port", SERVICE, 0, 65535, [](CommandLine& c, long long v) { c.options.port = static_cast<int>(v); }},
    {"--delete-port", SERVICE, 0, 65535,
     [](CommandLine& c, long long v) { c.options.deletePort = static_cast<int>(v); }},
    {"--max-body", SERVICE, 1, 1LL << 40,
     [](CommandLine& c, long long v) { c.options.maxBody = static_cast<size_t>(v); }},
    {"--idle-timeout", SERVICE, 1, 86400,
     [](CommandLine& c, long long v) { c.options.limits.idleTimeout = Seconds(v); }},
    {"--header-timeout", SERVICE, 1, 86400,
     [](CommandLine& c, long long v) { c.options.limits.headerTimeout = Seconds(v); }},
    {"--request-timeout", SERVICE, 1, 86400,
     [](CommandLine& c, long long v) { c.options.limits.requestTimeout = Seconds(v); }},
    {"--max-header-bytes", SERVICE, 256, 1 << 20,
     [](CommandLine& c, long long v) { c.options.limits.maxHeaderBytes = static_cast<size_t>(v); }},
    {"--max-header-lines", SERVICE, 1, 10000,
     [](CommandLine& c, long long v) { c.options.limits.maxHeaderLines = static_cast<size_t>(v); }},
    {"--max-connections", SERVICE, 1, 10000,
     [](CommandLine& c, long long v) { c.options.limits.maxConnections = static_cast<size_t>(v); }},
    {"--max-ranges", SERVICE, 1, 100,
     [](CommandLine& c, long long v) { c.options.limits.maxRanges = static_cast<size_t>(v); }},
    {"--convert-timeout", SERVICE | WORKER, 1, 86400,
     [](CommandLine& c, long long v) { c.options.conversion.timeLimit = std::chrono::seconds(v); }},
    {"--max-convert-output", SERVICE | WORKER, 4096, 1LL << 40,
     [](CommandLine& c, long long v) { c.options.conversion.maxOutputBytes = static_cast<uint64_t>(v); }},
    {"--max-conversions", SERVICE | WORKER, 1, 64,
     [](CommandLine& c, long long v) { c.options.conversion.maxParallel = static_cast<size_t>(v); }},
    {"--max-queue", SERVICE, 1, 1000000,
     [](CommandLine& c, long long v) { c.options.cluster.maxQueue = static_cast<size_t>(v); }},
    {"--max-attempts", WORKER, 1, 100,
     [](CommandLine& c, long long v) { c.options.cluster.maxAttempts = static_cast<int>(v); }},
    {"--claim-after", SERVICE | WORKER, 1, 86400,
     [](CommandLine& c, long long v) { c.options.cluster.claimAfter = std::chrono::seconds(v); }},
    {"--exit-after", SERVICE | WORKER, 0, 1LL << 31, [](CommandLine& c, long long v) { c.exitAfter = v; }},
};

// One option and its value; false when the role does not take it or the value is bad.
bool TakeOption(CommandLine& line, const std::string& word, const char* value) {
  unsigned role = RoleBit(line.role);
  for (const NumberOption& option : NUMBER_OPTIONS) {
    long long number = 0;
    if (word != option.name) continue;
    // A known name is settled here, without falling through to the text options. --max-queue given
    // to a worker fails because SERVICE & WORKER is 0, whatever its value.
    if (!(option.roles & role) || !Number(value, option.low, option.high, number)) return false;
    option.set(line, number);
    return true;
  }
  // An empty folder name is turned down here, as ParseCommandLine takes an empty dataFolder to
  // mean that none was given.
  if (word == "--data" && *value && (role & (SERVICE | WORKER))) {
    line.options.dataFolder = value;
  } else if (word == "--host" && *value && role == SERVICE) {
    line.options.host = value;
  } else if (word == "--public-url" && role == SERVICE &&
             (std::strncmp(value, "http://", 7) == 0 || std::strncmp(value, "https://", 8) == 0)) {
    // Compared without regard to trailing slashes, which are stripped next, so text appended later
    // can bring its own slash.
    line.options.publicUrl = value;
    while (line.options.publicUrl.ends_with('/')) line.options.publicUrl.pop_back();
  } else if (word == "--redis" && ParseRedisAddress(value)) {
    // The one option open to all roles. It is parsed here only to turn down a bad address early;
    // the text itself is kept, and PrintClusterStatus parses it again.
    line.options.cluster.redis = value;
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::optional<CommandLine> ParseCommandLine(int argc, char** argv) {
  CommandLine line;
  // The role word counts only in first place. Further on, "--worker" is read as an option name,
  // which TakeOption does not know, so the line is refused.
  if (argc > 1 && std::strcmp(argv[1], "--worker") == 0) line.role = ServiceRole::Worker;
  if (argc > 1 && std::strcmp(argv[1], "--status") == 0) line.role = ServiceRole::Status;
  int first = line.role == ServiceRole::Service ? 1 : 2;
  bool usable = true;
  for (int i = first; usable && i < argc; i += 2) {
    // The bound is tested before argv[i + 1] is read, so a last name without a value is refused.
    // With "--worker --data" argc is 3 and i is 2, and 3 < 3 fails.
    usable = i + 1 < argc && TakeOption(line, argv[i], argv[i + 1]);
  }
  // The service can run without Redis, and the status role touches no data folder; a worker needs
  // both.
  bool needsRedis = line.role != ServiceRole::Service;
  bool needsData = line.role != ServiceRole::Status;
  if (!usable || (needsRedis && line.options.cluster.redis.empty()) || (needsData && line.options.dataFolder.empty())) {
    PrintUsage();
    return std::nullopt;
  }
  return line;
}
