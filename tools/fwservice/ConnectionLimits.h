#pragma once
// The limits one connection of fwservice lives under. A client that sends too slowly, too
// much header or too many ranges is answered and dropped without holding more than its
// buffer, and no number of such clients can take every worker.

#include <chrono>
#include <cstddef>

struct ConnectionLimits {
  std::chrono::milliseconds idleTimeout{10000};     // the longest silence while reading or writing
  std::chrono::milliseconds headerTimeout{10000};   // the request line and headers, from the accept
  std::chrono::milliseconds requestTimeout{300000}; // the whole request, body included
  size_t maxHeaderBytes = 16384;                    // request line and headers together
  size_t maxHeaderLines = 64;                       // header lines, the request line not counted
  size_t maxConnections = 64;                       // served at once; more are answered 503
  size_t maxRanges = 4;                             // a Range with more is ignored (whole file)
};
