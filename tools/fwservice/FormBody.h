#pragma once
// The service's own reading of a form body. The fields are taken from the raw bytes: a
// general form parser would turn '+' into a blank and lose '=' padding, corrupting the
// Base64 data. "data" is always the last field and runs to the end of the body.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct FormBody {
  std::map<std::string, std::string> fields;  // values with %XX decoded ("data" excepted)
  std::string_view data;                      // the raw text of "data", when present
  bool hasData = false;
};

// Nothing for a body with a field that has no "=" or a broken %XX.
std::optional<FormBody> ParseFormBody(std::string_view body);

// Standard Base64 (RFC 4648, "=" fill, no line breaks); nothing for any other character, a
// misplaced fill or a length that is not a multiple of four.
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);
