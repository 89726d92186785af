/*
 * Runs every conversion through one iconv loop that returns either the whole converted text or, at
 * the first sequence it cannot convert, nothing. UTF-16 passes through that byte-based loop as
 * little-endian pairs, which the two UTF-16 functions split and join themselves. The display
 * function alone turns a failure into readable text.
 */
#include "platform/text/Cp932.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace platform {
namespace {

// One conversion through glibc iconv. "CP932" (not "SHIFT_JIS") keeps the NEC and IBM rows.
std::optional<std::string> Convert(const char* to, const char* from, const char* data, size_t size) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;

  std::string out;
  std::vector<char> chunk(4096);
  char* in = const_cast<char*>(data);
  size_t inLeft = size;
  bool ok = true;
  // Convert until the input is used up, then once more with no input to flush the state.
  for (bool flushing = false;; flushing = inLeft == 0) {
    // Each round refills the chunk from its start and appends what was written, so longer output
    // just takes more rounds; in and inLeft keep their place between them.
    char* outPtr = chunk.data();
    size_t outLeft = chunk.size();
    size_t rc = flushing ? iconv(cd, nullptr, nullptr, &outPtr, &outLeft)
                         : iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(chunk.data(), chunk.size() - outLeft);
    if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
      ok = false;  // EILSEQ or EINVAL: the text cannot be represented
      break;
    }
    // A flush that ran out of room goes round again, still flushing because inLeft stays 0.
    if (flushing && rc != static_cast<size_t>(-1)) break;
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace

bool IsCp932LeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

std::optional<std::string> Cp932ToUtf8(std::string_view cp932) {
  return Convert("UTF-8", "CP932", cp932.data(), cp932.size());
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
  return Convert("CP932", "UTF-8", utf8.data(), utf8.size());
}

std::optional<std::u16string> Cp932ToUtf16(std::string_view cp932) {
  // Naming the byte order keeps iconv from putting a byte order mark in front.
  auto bytes = Convert("UTF-16LE", "CP932", cp932.data(), cp932.size());
  if (!bytes) return std::nullopt;
  std::u16string out(bytes->size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i) {
    // Low byte first: 0x42 0x30 becomes 0x3042. The unsigned casts keep a low byte of 0x80 or more
    // from sign-extending over the high half.
    out[i] = static_cast<char16_t>(static_cast<unsigned char>((*bytes)[2 * i]) |
                                   (static_cast<unsigned char>((*bytes)[2 * i + 1]) << 8));
  }
  return out;
}

std::optional<std::string> Utf16ToCp932(std::u16string_view utf16) {
  std::string bytes;
  bytes.reserve(utf16.size() * 2);
  for (char16_t unit : utf16) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return Convert("CP932", "UTF-16LE", bytes.data(), bytes.size());
}

std::string Cp932ForDisplay(std::string_view cp932) {
  if (auto utf8 = Cp932ToUtf8(cp932)) return *utf8;
  // One bad sequence sends the whole text here, so intact double-byte characters are spelled out
  // too: 0x82 0xA0 gives \x82\xA0.
  std::string out;
  for (unsigned char c : cp932) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace platform
