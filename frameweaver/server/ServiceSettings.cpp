/*
 * Reads the service's addresses and time-outs from a small key=value text. LoadServiceSettings
 * fetches the file and reports a bad line to the user, ParseServiceSettings walks the lines over a
 * set of defaults, and IsServiceAddress and ParseSeconds judge the values. One bad line rejects
 * the whole text, so a caller gets either complete settings or none.
 */
#include "frameweaver/server/ServiceSettings.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "common/FileUtil.h"
#include "common/PathUtil.h"
#include "platform/ui/Ui.h"

namespace {

// Taking '\r' off as well lets files with Windows line ends parse like the others. Text of blanks
// alone gives an empty view.
std::string_view Trim(std::string_view text) {
  size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

constexpr long long MAX_TIMEOUT_SECONDS = 3600;

// The time-out a key names, or nullptr.
std::chrono::seconds* TimeoutOf(std::string_view key, ServiceSettings& settings) {
  if (key == "connect_timeout") return &settings.timeouts.connect;
  if (key == "send_timeout") return &settings.timeouts.send;
  if (key == "read_timeout") return &settings.timeouts.read;
  return nullptr;
}

// The whole text must be the number: "20s" stops before the end, an empty value or one too large
// for long long sets the error, and 0 and 3601 are out of range. The target is written only on
// success.
bool ParseSeconds(std::string_view text, std::chrono::seconds& seconds) {
  long long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < 1 || value > MAX_TIMEOUT_SECONDS) return false;
  seconds = std::chrono::seconds(value);
  return true;
}

}  // namespace

bool IsServiceAddress(std::string_view url) {
  std::string_view rest;
  if (url.starts_with("http://")) {
    rest = url.substr(7);
  } else if (url.starts_with("https://")) {
    rest = url.substr(8);
  } else {
    return false;
  }
  if (rest.empty() || rest[0] == '/' || rest[0] == ':') return false;
  for (char c : url) {
    auto byte = static_cast<unsigned char>(c);
    // The unsigned value also catches bytes from 0x7F up, so a host name outside ASCII is refused.
    if (byte <= ' ' || byte >= 0x7F) return false;
  }
  return true;
}

std::optional<ServiceSettings> ParseServiceSettings(std::string_view text, int* badLine) {
  ServiceSettings settings;
  int number = 0;
  while (!text.empty()) {
    ++number;
    size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    // A last line without a newline leaves an empty rest, which ends the loop.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line[0] == '#') continue;
    size_t equals = line.find('=');
    std::string_view key = Trim(line.substr(0, equals));
    // A line without '=' becomes a key with an empty value, which fails both the time-out and the
    // address check.
    std::string_view value = equals == std::string_view::npos ? std::string_view{} : Trim(line.substr(equals + 1));
    if (std::chrono::seconds* timeout = TimeoutOf(key, settings)) {
      if (!ParseSeconds(value, *timeout)) {
        if (badLine) *badLine = number;
        return std::nullopt;
      }
      continue;
    }
    while (value.ends_with('/')) value.remove_suffix(1);
    std::string* target = key == "service" ? &settings.serviceUrl : key == "delete" ? &settings.deleteUrl : nullptr;
    if (target == nullptr || !IsServiceAddress(value)) {
      if (badLine) *badLine = number;
      return std::nullopt;
    }
    // The copy lets the settings outlive the text they were read from. When a key is repeated, its
    // last line wins.
    target->assign(value);
  }
  return settings;
}

std::optional<ServiceSettings> LoadServiceSettings(const std::string& programFolder) {
  std::string path = JoinPath(programFolder, SERVICE_SETTINGS_FILE);
  if (!FileExists(path)) return ServiceSettings{};
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes, 65536)) return std::nullopt;
  int badLine = 0;
  auto settings = ParseServiceSettings(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &badLine);
  if (!settings) {
    char text[512];
    std::snprintf(text, sizeof text, "%s の %d 行目に誤りがあります。サーバーのアドレスは http:// か https:// で始め、待ち時間は 1 から 3600 までの秒数で書いてください。",
                  SERVICE_SETTINGS_FILE, badLine);
    platform::CurrentUi().ShowMessage(text, platform::MessageStyle::Ok);
  }
  return settings;
}
