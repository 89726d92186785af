#pragma once
// Texts in fixed, NUL-terminated char fields of the programs' records.

#include <cstring>
#include <string>
#include <string_view>

#include "platform/text/Cp932.h"

// The text before the NUL (or the whole field when there is none).
template <size_t N>
std::string FixedText(const char (&field)[N]) {
  return std::string(field, ::strnlen(field, N));
}

// Whether the field holds its NUL, as every field written by the programs does.
template <size_t N>
bool IsTerminated(const char (&field)[N]) {
  return ::memchr(field, 0, N) != nullptr;
}

// Stores at most N-1 bytes without splitting a double-byte character; zero-fills the rest.
template <size_t N>
void SetFixedText(char (&field)[N], std::string_view text) {
  size_t length = 0;
  while (length < text.size()) {
    size_t next = length + (platform::IsCp932LeadByte(static_cast<unsigned char>(text[length])) ? 2 : 1);
    if (next > N - 1 || next > text.size()) break;
    length = next;
  }
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), length);
}
