#pragma once
// What Tonesmith's "setup.ini" holds: the effect settings followed by the MP3 program path.
// The file is the raw image of the first 260 bytes of this record, so only the first 196
// bytes of the path are kept.

#include <bit>
#include <cstddef>
#include <cstdint>

#include "tonesmith/EffectSettings.h"

constexpr const char* SETUP_FILE_NAME = "setup.ini";
constexpr uint32_t SETUP_FILE_BYTES = 260;

struct TonesmithSetup {
  EffectSettings effects;
  char mp3_program_path[260];  // code page 932; empty when no MP3 tool is set
};

static_assert(offsetof(TonesmithSetup, mp3_program_path) == 64, "the path starts at byte 64");
static_assert(sizeof(TonesmithSetup) >= SETUP_FILE_BYTES, "the file image lies inside the record");

// The bytes of the path that the file keeps, its NUL included: a path of at most 195 bytes
// comes back whole.
constexpr size_t MP3_PATH_STORED_BYTES = SETUP_FILE_BYTES - offsetof(TonesmithSetup, mp3_program_path);
// The file is the record's memory image, which is little-endian only on such hosts.
static_assert(std::endian::native == std::endian::little, "setup.ini is little-endian");
