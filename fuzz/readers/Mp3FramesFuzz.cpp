// The MP3 frame scanner: every frame it takes must lie inside the file.

#include "frameweaver/swf/Mp3FrameScanner.h"
#include "fuzz/FuzzReaders.h"

namespace fuzzing {

FuzzOutcome ScanMp3File(std::span<const uint8_t> input) {
  Mp3FrameRun run = ScanMp3Frames(input);
  for (std::span<const uint8_t> frame : run.frames) {
    if (frame.empty() || frame.data() < input.data() || frame.data() + frame.size() > input.data() + input.size()) {
      FuzzInvariantBroken("an MP3 frame lies outside the file");
    }
  }
  return run.frames.empty() ? FuzzOutcome::Refused : FuzzOutcome::Accepted;
}

}  // namespace fuzzing
