#include "tools/fwservice/FormBody.h"

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> PercentDecode(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '%') {
      out += value[i];
      continue;
    }
    if (i + 2 >= value.size()) return std::nullopt;
    int high = HexValue(value[i + 1]);
    int low = HexValue(value[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::optional<FormBody> ParseFormBody(std::string_view body) {
  FormBody form;
  while (!body.empty()) {
    size_t equals = body.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    std::string_view name = body.substr(0, equals);
    if (name == "data") {
      form.data = body.substr(equals + 1);
      form.hasData = true;
      return form;
    }
    size_t end = body.find('&');
    if (end != std::string_view::npos && end < equals) return std::nullopt;
    std::string_view value = body.substr(equals + 1, end == std::string_view::npos ? std::string_view::npos : end - equals - 1);
    auto decoded = PercentDecode(value);
    if (!decoded) return std::nullopt;
    form.fields[std::string(name)] = std::move(*decoded);
    body = end == std::string_view::npos ? std::string_view{} : body.substr(end + 1);
  }
  return form;
}

std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    int fill = 0;
    uint32_t group = 0;
    for (size_t k = 0; k < 4; ++k) {
      char c = text[i + k];
      int value = Base64Value(c);
      if (value < 0) {
        // "=" only closes the last group, in its last one or two places.
        if (c != '=' || !last || k < 2) return std::nullopt;
        ++fill;
        value = 0;
      } else if (fill > 0) {
        return std::nullopt;
      }
      group = group << 6 | static_cast<uint32_t>(value);
    }
    out.push_back(static_cast<uint8_t>(group >> 16));
    if (fill < 2) out.push_back(static_cast<uint8_t>(group >> 8));
    if (fill < 1) out.push_back(static_cast<uint8_t>(group));
  }
  return out;
}
