#pragma once
// Where the service lives and how long to wait for it: a plain text file "service.conf" in
// the program folder naming the base address of the upload and conversion host, that of the
// deletion host, and the time-outs of an exchange in seconds (1 to 3600).
//
//   # comment
//   service = http://127.0.0.1:8080
//   delete = http://127.0.0.1:8081
//   connect_timeout = 20     # until the connection stands
//   send_timeout = 60        # the request going out without progress
//   read_timeout = 300       # for the answer (a server conversion included), and each stall
//
// A missing file, or a missing line, gives the local fwservice at its default ports and the
// time-outs above.

#include <optional>
#include <string>
#include <string_view>

#include "platform/http/Http.h"

constexpr const char* SERVICE_SETTINGS_FILE = "service.conf";
constexpr const char* DEFAULT_SERVICE_URL = "http://127.0.0.1:8080";
constexpr const char* DEFAULT_DELETE_URL = "http://127.0.0.1:8081";

struct ServiceSettings {
  std::string serviceUrl = DEFAULT_SERVICE_URL;  // upload and conversion, without a final "/"
  std::string deleteUrl = DEFAULT_DELETE_URL;    // deletion
  platform::HttpTimeouts timeouts;
};

// The settings in a text; nothing, and the number of the first bad line, when a line is
// not a comment, not blank, not "service" or "delete" with an http or https address and not
// a time-out with a whole number of seconds from 1 to 3600.
std::optional<ServiceSettings> ParseServiceSettings(std::string_view text, int* badLine = nullptr);

// Reads service.conf of the program folder; the defaults when there is none. A damaged file
// is reported and gives nothing: the exchange must not go to a host nobody chose.
std::optional<ServiceSettings> LoadServiceSettings(const std::string& programFolder);

// True for "http://HOST..." or "https://HOST..." with no blank or control character.
bool IsServiceAddress(std::string_view url);
