/*
 * Turns finished exchanges and free notes into single lines on standard error. A timer takes its
 * start on a steady clock when it is made, and its Log adds the time of day, the kind and the
 * elapsed seconds. Both kinds of line pass their free text through Printable and leave through
 * WriteLine, which flushes each one.
 */
#include "tools/fwservice/ExchangeLog.h"

#include <cstdio>
#include <ctime>

namespace {

constexpr size_t MAX_SHOWN = 300;

std::string Printable(std::string_view text) {
  std::string shown;
  // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would otherwise compare as
  // negative and become "?".
  for (char c : text.substr(0, MAX_SHOWN)) shown += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
  return shown;
}

std::string UtcNow() {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // The remainder keeps the part below a second: 1500 ms since the epoch gives 500.
  auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
  return text;
}

void WriteLine(const std::string& line) {
  // One write per line: lines of threads at once do not interleave.
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace

ExchangeTimer::ExchangeTimer(std::string kind) : kind_(std::move(kind)), start_(std::chrono::steady_clock::now()) {}

void ExchangeTimer::Log(uint64_t bytes, std::string_view outcome) const {
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  char timing[64];
  std::snprintf(timing, sizeof timing, " bytes %.3f s ", seconds);
  WriteLine("fwservice: " + UtcNow() + " " + kind_ + " " + std::to_string(bytes) + timing + Printable(outcome) +
            "\n");
}

void LogNote(std::string_view text) { WriteLine("fwservice: " + Printable(text) + "\n"); }
