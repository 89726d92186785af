#pragma once
// Finds the Layer III frames of an MP3 file, for embedding them whole in a movie.

#include <cstdint>
#include <span>
#include <vector>

struct Mp3FrameRun {
  std::vector<std::span<const uint8_t>> frames;  // each whole, header included, in file order
  uint32_t sampleCount = 0;  // 1152 per MPEG-1 frame, 576 per MPEG-2 and MPEG-2.5 frame
  // The SWF SoundRate code of the first frame's family: 3 (44 kHz) for MPEG-1, 2 (22 kHz) for
  // MPEG-2, 1 (11 kHz) for MPEG-2.5.
  int rateCode = 3;
  bool stereo = true;  // false when the last frame taken is single-channel
};

// Skips ID3v2 tags at the start by their declared size, then takes frames from the first
// sync: junk before a frame is searched through for at most 4,096 bytes; a frame that is not
// Layer III, a cut-off frame or the end of the data ends the run.
Mp3FrameRun ScanMp3Frames(std::span<const uint8_t> file);
