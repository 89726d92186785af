#pragma once
// Loading a source sound the way Tonesmith's editor does, and bringing it to the one format
// the effect chain works in: 16-bit mono at 44100 Hz, normalised to 0.4.

#include <optional>
#include <string>

#include "common/WaveSound.h"

constexpr uint32_t TONESMITH_RATE = 44100;

// Reads a WAV file with Tonesmith's chunk walk. A sound that did not load, or that is not
// 8 or 16 bits of 1 or 2 channels with a matching block size and a rate, is refused with
// "処理できないＷＡＶファイルです。" and nothing is returned.
std::optional<CWaveSound> LoadTonesmithSource(const std::string& path);

// To mono, to 16 bits, to 44100 Hz, normalised to 0.4: the editor's working format.
void ToWorkingFormat(CWaveSound& sound);
