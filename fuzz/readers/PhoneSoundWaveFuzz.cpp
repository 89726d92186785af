// The phone-sound converter's own WAV reader.

#include "frameweaver/phonesound/PhoneSound.h"
#include "fuzz/FuzzReaders.h"
#include "fuzz/FuzzScratch.h"

namespace fuzzing {

FuzzOutcome ReadPhoneSoundWave(std::span<const uint8_t> input) {
  QuietRun quiet;
  PhoneSound sound;
  bool loaded = sound.LoadWav(WriteScratchInput("phone.wav", input));
  return loaded ? FuzzOutcome::Accepted : FuzzOutcome::Refused;
}

}  // namespace fuzzing
