#pragma once
// The texts of the phone sound encoders, shown in a plain box where a problem is found.

constexpr const char* PHONE_FILE_NOT_FOUND = "file is not found";
constexpr const char* PHONE_NOT_PCM = "This is not pcm data.";
constexpr const char* PHONE_CANNOT_WRITE = "ファイルが書き込めませんでした。";
constexpr const char* PHONE_ZERO_SIZE = "filesize";
constexpr const char* PHONE_NO_MEMORY = "no memory";
constexpr const char* PHONE_BAD_BITS = "対応していないビット数です。";
constexpr const char* PHONE_OVER_SIZE_LIMIT = "指定されたファイルサイズの制限を越えています。";

void ShowPhoneSoundMessage(const char* text);
