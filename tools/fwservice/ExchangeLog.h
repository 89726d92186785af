#pragma once
// The log of every role of fwservice, on standard error: one line per exchange or job
//
//   fwservice: 2025-01-02T03:04:05.678Z upload 5242880 bytes 0.412 s 200 5242880,http://...
//
// (when it ended, in UTC; its kind; the bytes it carried; how long it took; how it ended),
// and notes between them. Text from a client is shown with its control characters replaced
// and cut to a few hundred bytes, so that it cannot forge or flood lines.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

class ExchangeTimer {
 public:
  // kind: "upload", "convert", "download", "delete", "job".
  explicit ExchangeTimer(std::string kind);

  // The line of the exchange, timed from the timer's making.
  void Log(uint64_t bytes, std::string_view outcome) const;

 private:
  std::string kind_;
  std::chrono::steady_clock::time_point start_;
};

// A line of its own: "fwservice: TEXT".
void LogNote(std::string_view text);
