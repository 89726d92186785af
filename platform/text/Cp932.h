#pragma once
// Code page 932 (Shift-JIS with the NEC and IBM extensions) and its conversions.
// The programs keep every text as code page 932 bytes; these are the only doors to
// UTF-8 (file system, terminal) and UTF-16 (Qt widgets).

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// True for the first byte of a double-byte character (0x81-0x9F, 0xE0-0xFC).
bool IsCp932LeadByte(unsigned char byte);

// Each conversion returns nothing when the text cannot be represented on the other side
// (a broken double-byte character, a character code page 932 does not have); it never
// substitutes or drops characters.
std::optional<std::string> Cp932ToUtf8(std::string_view cp932);
std::optional<std::string> Utf8ToCp932(std::string_view utf8);
std::optional<std::u16string> Cp932ToUtf16(std::string_view cp932);
std::optional<std::string> Utf16ToCp932(std::u16string_view utf16);

// For showing a text that may be damaged (a terminal line, a log): converted when possible,
// otherwise every byte outside printable ASCII is written as \xNN, so nothing is hidden.
std::string Cp932ForDisplay(std::string_view cp932);

}  // namespace platform
