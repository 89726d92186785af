#pragma once
// The HTTP stand-in of the programs (libcurl beneath): a form POST that sends its body
// exactly as built, and the download of an address into a buffer of fixed capacity.
// Only http and https addresses are followed; nothing here shows a message except
// CInternet's own.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The first read of an answer takes at most this many bytes.
constexpr size_t HTTP_FIRST_READ_MAX = 65535;

// How long an exchange waits before it gives up: for the connection to be made, while the
// request goes out without progress, and for the answer (its first byte, and each stall
// after). The defaults are those of a service.conf that does not name them.
struct HttpTimeouts {
  std::chrono::seconds connect{20};
  std::chrono::seconds send{60};
  std::chrono::seconds read{300};
};

// What an exchange runs under: its time-outs, and a flag that, once set (by another thread
// or a signal handler), stops it within about a second.
struct HttpControl {
  HttpTimeouts timeouts;
  const std::atomic<bool>* cancel = nullptr;
};

enum class HttpEnd {
  Answered,   // a status came
  Failed,     // bad address, host unknown, refused, broken off
  TimedOut,   // one of the time-outs passed
  Cancelled,  // the cancel flag was set
};

struct HttpAnswer {
  bool sent = false;               // false: no answer came (see end and error)
  HttpEnd end = HttpEnd::Failed;
  long status = 0;                 // the status code when sent
  std::vector<uint8_t> firstRead;  // up to HTTP_FIRST_READ_MAX bytes of the body
  std::string error;               // why nothing came, for a message (ASCII)
};

// POSTs the body to the url (http or https, the system's proxy settings) with the one header
// line "Content-Type: application/x-www-form-urlencoded" and the agent name given. The body
// is sent byte for byte, without any encoding. With readAnswer false the body of the answer
// is not kept.
HttpAnswer PostForm(const std::string& url, std::string_view body, const std::string& agent,
                    bool readAnswer = true, const HttpControl& control = {});

}  // namespace platform

// A download into a buffer of a capacity fixed at construction.
class CInternet {
 public:
  explicit CInternet(size_t capacity, const platform::HttpControl& control = {});

  // Downloads the address (http or https, direct, agent "GetHtml") and returns the number of
  // bytes received, which are then in Buffer(). A body larger than the capacity shows
  // "インターネット読み込みエラー", stops the reading and counts as nothing (Overflowed() tells
  // it apart): a file cut short must not pass for a whole one. 0 too when the address cannot
  // be opened, the server answers with an error status, or the transfer breaks off, times out
  // or is cancelled.
  size_t DownloadToBuffer(const std::string& address);

  const std::vector<uint8_t>& Buffer() const { return buffer_; }
  size_t Capacity() const { return capacity_; }
  // Whether the last download was larger than the capacity.
  bool Overflowed() const { return overflowed_; }

  static void ErrorMsg(int code);

 private:
  size_t capacity_;
  platform::HttpControl control_;
  std::vector<uint8_t> buffer_;  // grows as bytes come, never past the capacity
  bool overflowed_ = false;
};
