#pragma once
// Tonesmith's effect chain: builds the result sound from the source and the settings, in a
// fixed order (range, reverse, pitch, length, repeat, equaliser, reverb, normalisation).

#include <atomic>
#include <optional>

#include "common/WaveSound.h"
#include "tonesmith/EffectSettings.h"

// The level every result is normalised to, and every freshly loaded source.
constexpr double RESULT_LEVEL = 0.8;
constexpr double SOURCE_LEVEL = 0.4;

// Spacing factors of the time stretch: the length effect, and the semitone shifts of the
// rising and falling repeat patterns.
constexpr int LENGTH_SPACING = 2;
constexpr int SEMITONE_SPACING = 8;

// A new result; nothing when the source has no samples, or when cancel was set (it is looked
// at between the steps, so a run that is no longer wanted ends early). The chain keeps no
// state: every run starts again from the source.
std::optional<CWaveSound> ApplyEffects(const CWaveSound& source, const EffectSettings& settings,
                                       const std::atomic<bool>* cancel = nullptr);
