#pragma once
// The fixed vocabularies the editor offers for a project and its scenes. Texts are the
// programs' own, code page 932.

#include <cstdint>
#include <span>

struct StageSize {
  const char* text;  // combo row, at most 31 bytes
  int32_t width;
  int32_t height;
  int32_t portrait;
  int32_t server_convertible;
};

struct Carrier {
  const char* text;
  int32_t code;
};

struct TransitionEffect {
  int32_t code;            // equals the row index
  const char* label;
  const char* preview;     // picture the wizard shows for it
};

struct CodedLabel {
  const char* label;
  int32_t code;
};

enum CarrierCode : int32_t { CARRIER_PC = 0, CARRIER_DOCOMO = 1, CARRIER_AU = 2, CARRIER_SOFTBANK = 3 };
enum EffectCode : int32_t { EFFECT_NONE = 0, EFFECT_COUNT = 18 };
enum BasePointCode : int32_t { BASE_CENTRE = 0, BASE_POINT_COUNT = 9 };
enum FitModeCode : int32_t { FIT_CROP = 0, FIT_MARGIN = 1, FIT_NONE = 2, FIT_MODE_COUNT = 3 };

// In combo-box order.
std::span<const StageSize> StageSizes();
std::span<const Carrier> Carriers();
std::span<const TransitionEffect> TransitionEffects();
std::span<const CodedLabel> BasePoints();
std::span<const CodedLabel> FitModes();

// The effect label of a code, or "" for a code outside the table.
const char* EffectLabel(int32_t code);

// The combo row holding a code, or -1 when no row has it.
int RowOfCode(std::span<const CodedLabel> rows, int32_t code);

bool IsValidEffect(int32_t code);
bool IsValidBasePoint(int32_t code);
bool IsValidFitMode(int32_t code);
bool IsValidCarrier(int32_t code);
