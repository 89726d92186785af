#include "tonesmith/TonesmithSource.h"

#include "tonesmith/EffectChain.h"
#include "tonesmith/TonesmithMessages.h"

std::optional<CWaveSound> LoadTonesmithSource(const std::string& path) {
  CWaveSound sound(WaveProgram::Tonesmith);
  // Beyond the bit width, the conversions need a channel count, block size and rate they
  // can compute with; a file whose header says otherwise is refused rather than misread, and
  // one whose rate would resample into a sound thousands of times its size, before any work.
  if (!sound.Load(path) || !sound.IsWellFormedPcm() || !IsConvertibleRate(sound.Format().sample_rate)) {
    ShowTonesmithMessage(TS_MSG_UNUSABLE_WAVE);
    return std::nullopt;
  }
  ToWorkingFormat(sound);
  return sound;
}

void ToWorkingFormat(CWaveSound& sound) {
  sound.ToMono();
  sound.ChangeBitWidth(16);
  sound.Resample(TONESMITH_RATE);
  sound.Normalize(SOURCE_LEVEL);
}
