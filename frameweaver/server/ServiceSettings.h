#pragma once
// Where the service lives: a plain text file "service.conf" in the program folder naming
// the base address of the upload and conversion host and that of the deletion host.
//
//   # comment
//   service = http://127.0.0.1:8080
//   delete = http://127.0.0.1:8081
//
// A missing file, or a missing line, gives the local fwservice at its default ports.

#include <optional>
#include <string>
#include <string_view>

constexpr const char* SERVICE_SETTINGS_FILE = "service.conf";
constexpr const char* DEFAULT_SERVICE_URL = "http://127.0.0.1:8080";
constexpr const char* DEFAULT_DELETE_URL = "http://127.0.0.1:8081";

struct ServiceSettings {
  std::string serviceUrl = DEFAULT_SERVICE_URL;  // upload and conversion, without a final "/"
  std::string deleteUrl = DEFAULT_DELETE_URL;    // deletion
};

// The settings in a text; nothing, and the number of the first bad line, when a line is
// not a comment, not blank and not "service" or "delete" with an http or https address.
std::optional<ServiceSettings> ParseServiceSettings(std::string_view text, int* badLine = nullptr);

// Reads service.conf of the program folder; the defaults when there is none. A damaged file
// is reported and gives nothing: the exchange must not go to a host nobody chose.
std::optional<ServiceSettings> LoadServiceSettings(const std::string& programFolder);

// True for "http://HOST..." or "https://HOST..." with no blank or control character.
bool IsServiceAddress(std::string_view url);
