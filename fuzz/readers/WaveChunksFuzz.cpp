// The WAV chunk walks of both programs over the same file: Frameweaver's, which steps over
// its known chunks in any order, and Tonesmith's, which takes them once each in order.

#include "common/WaveSound.h"
#include "fuzz/FuzzReaders.h"
#include "fuzz/FuzzScratch.h"

namespace fuzzing {

FuzzOutcome WalkWaveChunks(std::span<const uint8_t> input) {
  QuietRun quiet;
  std::string path = WriteScratchInput("sound.wav", input);
  bool loaded = false;
  for (WaveProgram program : {WaveProgram::Frameweaver, WaveProgram::Tonesmith}) {
    CWaveSound sound(program);
    loaded = sound.Load(path) || loaded;
  }
  return loaded ? FuzzOutcome::Accepted : FuzzOutcome::Refused;
}

}  // namespace fuzzing
