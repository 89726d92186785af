#include "frameweaver/server/ServerProtocol.h"

#include <algorithm>
#include <cstdio>
#include <limits>

ServerAnswer ParseServerAnswer(std::span<const uint8_t> body) {
  auto zero = std::find(body.begin(), body.end(), uint8_t{0});
  std::string_view text(reinterpret_cast<const char*>(body.data()), static_cast<size_t>(zero - body.begin()));
  ServerAnswer answer;
  size_t comma = text.find(',');
  std::string_view size = text.substr(0, comma);
  answer.sizeText.assign(size.substr(0, ANSWER_SIZE_TEXT_MAX));
  if (comma != std::string_view::npos) answer.address.assign(text.substr(comma + 1, ANSWER_ADDRESS_MAX));
  // The leading digits, as a C library reads a number; a value past 32 bits stays at the top.
  uint64_t value = 0;
  for (char c : answer.sizeText) {
    if (c < '0' || c > '9') break;
    value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(c - '0'), std::numeric_limits<uint32_t>::max());
  }
  answer.size = static_cast<uint32_t>(value);
  return answer;
}

std::string FormValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    switch (c) {
      case '%': out += "%25"; break;
      case '&': out += "%26"; break;
      case '=': out += "%3D"; break;
      default: out += c;
    }
  }
  return out;
}

std::string UploadBody(std::string_view name, std::string_view base64) {
  std::string body = "name=" + FormValue(name) + "&data=";
  body.append(base64);
  return body;
}

std::string ConversionBody(std::string_view name, std::string_view type, std::string_view frameSize,
                           std::string_view base64) {
  std::string body = "name=" + FormValue(name) + "&type=" + FormValue(type) + "&s=" + FormValue(frameSize) + "&data=";
  body.append(base64);
  return body;
}

std::string DeletionBody(std::string_view address) { return "del=" + std::string(address); }

std::string FrameSizeText(int stageWidth, int stageHeight, int portrait) {
  char text[32];
  if (portrait == 1) {
    std::snprintf(text, sizeof text, "%dx%d", stageHeight, stageWidth);
  } else {
    std::snprintf(text, sizeof text, "%dx%d", stageWidth, stageHeight);
  }
  return text;
}
