/*
 * Supplies the preset rows, builds the default settings from them and converts the settings record
 * to and from its 64-byte stored form. The preset functions copy one row's values into a record
 * and leave its other fields alone. Writing and reading go field by field in the same order, so a
 * change to one must be made in the other and in the record's layout.
 */
#include "tonesmith/EffectSettings.h"

#include <bit>

// Each row's index equals its pattern value, 0 to 4; reordering the rows would break that match.
const RepeatPatternRow REPEAT_PATTERNS[5] = {
    {"だんだん高くする", REPEAT_RISING},  {"だんだん大きくする", REPEAT_GROWING},
    {"そのまま繰り返す", REPEAT_SAME},    {"だんだん小さくする", REPEAT_FADING},
    {"だんだん低くする", REPEAT_FALLING},
};

// Columns are first frequency, second frequency and kind. Kind 3 lies outside the 0 to 2 that
// FilterSamples accepts, so the first row leaves the sound unfiltered; a 0 in the other rows is
// the frequency their kind does not use.
const EqualiserPreset EQUALISER_PRESETS[4] = {
    {"なし", 0, 0, 3},
    {"低音域強調", 0, 500, 0},
    {"中音域強調", 1000, 3000, 2},
    {"高音域強調", 8000, 0, 1},
};

const ReverbPreset REVERB_PRESETS[3] = {
    {"なし", 0.0, 1.0, 0},
    {"弱い", 0.1, 0.3, 2},
    {"強い", 0.2, 0.7, 4},
};

const SpecialEffectRow SPECIAL_EFFECTS[2] = {
    {"なし", 0},
    {"リバース再生", 1},
};

EffectSettings DefaultEffectSettings() {
  // Zeroes the rest, which means no pitch change, no reverse and a range reaching the end of the
  // source. The length must still be set, because ApplyEffects divides by it.
  EffectSettings settings{};
  settings.repeat_count = 1;
  settings.repeat_pattern = REPEAT_SAME;
  settings.length = 100;
  ApplyEqualiserPreset(settings, EQUALISER_PRESETS[0]);
  ApplyReverbPreset(settings, REVERB_PRESETS[0]);
  return settings;
}

void ApplyEqualiserPreset(EffectSettings& settings, const EqualiserPreset& preset) {
  settings.filter_first = preset.first;
  settings.filter_second = preset.second;
  settings.filter_kind = preset.kind;
}

void ApplyReverbPreset(EffectSettings& settings, const ReverbPreset& preset) {
  settings.reverb_delay = preset.delay;
  settings.reverb_gain = preset.gain;
  settings.reverb_taps = preset.taps;
}

namespace {

void WriteDouble(ByteWriter& out, double value) {
  // The low half goes first, giving eight little-endian bytes: 1.0 is written as 0 and then
  // 0x3FF00000.
  auto bits = std::bit_cast<uint64_t>(value);
  out.LE32(static_cast<uint32_t>(bits));
  out.LE32(static_cast<uint32_t>(bits >> 32));
}

double ReadDouble(ByteReader& in) {
  // Two separate statements fix the order of the reads; inside one expression it would be
  // unspecified.
  uint64_t low = in.LE32();
  uint64_t high = in.LE32();
  return std::bit_cast<double>(low | (high << 32));
}

}  // namespace

void WriteEffectSettings(ByteWriter& out, const EffectSettings& settings) {
  out.LE32(static_cast<uint32_t>(settings.repeat_count));
  out.LE32(static_cast<uint32_t>(settings.repeat_pattern));
  out.LE32(static_cast<uint32_t>(settings.pitch));
  out.LE32(static_cast<uint32_t>(settings.length));
  out.LE32(static_cast<uint32_t>(settings.filter_first));
  out.LE32(static_cast<uint32_t>(settings.filter_second));
  out.LE32(static_cast<uint32_t>(settings.filter_kind));
  out.LE32(0);  // reserved
  WriteDouble(out, settings.reverb_delay);
  WriteDouble(out, settings.reverb_gain);
  out.LE32(static_cast<uint32_t>(settings.reverb_taps));
  out.LE32(static_cast<uint32_t>(settings.reverse));
  out.LE32(static_cast<uint32_t>(settings.range_start));
  out.LE32(static_cast<uint32_t>(settings.range_end));
}

bool ReadEffectSettings(ByteReader& in, EffectSettings& settings) {
  // Checked once for the whole record, so no field is read from a short input.
  if (in.Remaining() < sizeof(EffectSettings)) return false;
  EffectSettings read{};
  read.repeat_count = in.LE32Signed();
  read.repeat_pattern = in.LE32Signed();
  read.pitch = in.LE32Signed();
  read.length = in.LE32Signed();
  read.filter_first = in.LE32Signed();
  read.filter_second = in.LE32Signed();
  read.filter_kind = in.LE32Signed();
  read.reserved = in.LE32Signed();
  read.reverb_delay = ReadDouble(in);
  read.reverb_gain = ReadDouble(in);
  read.reverb_taps = in.LE32Signed();
  read.reverse = in.LE32Signed();
  read.range_start = in.LE32Signed();
  read.range_end = in.LE32Signed();
  settings = read;
  return true;
}
