#pragma once
// Tonesmith's effect parameters and the preset rows its dialogs offer. The record is also
// the head of Tonesmith's "setup.ini".

#include <cstddef>
#include <cstdint>
#include <span>

#include "common/ByteReader.h"
#include "common/ByteWriter.h"

struct EffectSettings {
  int32_t repeat_count;      // 1 to 6
  int32_t repeat_pattern;    // 0 to 4, see REPEAT_PATTERNS
  int32_t pitch;             // cents, -1200 to 1200
  int32_t length;            // percent, 50 to 200
  int32_t filter_first;      // Hz: the high-pass frequency
  int32_t filter_second;     // Hz: the low-pass frequency
  int32_t filter_kind;       // 0 low-pass, 1 high-pass, 2 band, 3 none
  int32_t reserved;          // zero; keeps the doubles on 8-byte boundaries
  double reverb_delay;       // seconds; 0 = no reverb
  double reverb_gain;
  int32_t reverb_taps;
  int32_t reverse;           // 0 or 1
  int32_t range_start;       // frames
  int32_t range_end;         // frames; 0 = the end of the source
};

static_assert(sizeof(EffectSettings) == 64, "the effect record is 64 bytes");
static_assert(offsetof(EffectSettings, reverb_delay) == 32, "the reverb delay starts at byte 32");
static_assert(offsetof(EffectSettings, range_end) == 60, "the range end is the last field");

constexpr int32_t MIN_REPEAT_COUNT = 1, MAX_REPEAT_COUNT = 6;
constexpr int32_t MIN_PITCH = -1200, MAX_PITCH = 1200;
constexpr int32_t MIN_LENGTH = 50, MAX_LENGTH = 200;

enum RepeatPattern : int32_t {
  REPEAT_RISING = 0,   // one semitone higher each time
  REPEAT_GROWING = 1,  // gain x 1.1 each time
  REPEAT_SAME = 2,
  REPEAT_FADING = 3,   // gain x 0.9 each time
  REPEAT_FALLING = 4,  // one semitone lower each time
};

struct RepeatPatternRow {
  const char* label;
  int32_t pattern;
};

struct EqualiserPreset {
  const char* label;
  int32_t first;
  int32_t second;
  int32_t kind;
};

struct ReverbPreset {
  const char* label;
  double delay;
  double gain;
  int32_t taps;
};

struct SpecialEffectRow {
  const char* label;
  int32_t reverse;
};

// The rows of the dialogs, in the order they are offered.
extern const RepeatPatternRow REPEAT_PATTERNS[5];
extern const EqualiserPreset EQUALISER_PRESETS[4];
extern const ReverbPreset REVERB_PRESETS[3];
extern const SpecialEffectRow SPECIAL_EFFECTS[2];

// A cleared record with repeat count 1, pattern 2, length 100, no equaliser and no reverb
// (the first rows of their tables).
EffectSettings DefaultEffectSettings();

void ApplyEqualiserPreset(EffectSettings& settings, const EqualiserPreset& preset);
void ApplyReverbPreset(EffectSettings& settings, const ReverbPreset& preset);

// The record as it lies in the settings file: 64 bytes, little-endian, doubles as IEEE 754.
void WriteEffectSettings(ByteWriter& out, const EffectSettings& settings);
// Reads 64 bytes; false (settings unchanged) when fewer remain.
bool ReadEffectSettings(ByteReader& in, EffectSettings& settings);
