#pragma once
// Paths go into fixed fields of 260 bytes (259 and the NUL); a longer one is refused rather
// than cut into the name of some other file.

#include <cstddef>
#include <string>

constexpr size_t PATH_FIELD_BYTES = 260;
constexpr const char* PATH_TOO_LONG_MESSAGE = "パスが長すぎるため使えません。";

// True when the path and its NUL fit a field of fieldBytes; otherwise shows the path and the
// message, and gives false.
bool CheckPathFits(const std::string& path, size_t fieldBytes = PATH_FIELD_BYTES);
