#include "fuzz/FuzzReaders.h"

#include <array>
#include <cstdio>
#include <cstdlib>

// Leaks inside the codec libraries libheif drives, not ours: x265 (the HEIC seeds' encoder)
// keeps one allocation to the end of the process, and Debian's libdav1d loses a few dozen
// bytes on some damaged AV1 streams. Every program with these readers ends without them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\nleak:libdav1d.so\n"; }

namespace fuzzing {

std::span<const FuzzTarget> FuzzTargets() {
  static constexpr std::array<FuzzTarget, 16> TARGETS = {{
      {"project_file", ReadLocalProject},
      {"packed_project", UnpackPackedProject},
      {"wave_chunks", WalkWaveChunks},
      {"phone_sound_wave", ReadPhoneSoundWave},
      {"bmp", DecodeBmpFile},
      {"gif", DecodeGifFile},
      {"png", DecodePngFile},
      {"jpeg", DecodeJpegFile},
      {"heif", DecodeHeifFile},
      {"webp", DecodeWebpFile},
      {"mp3_frames", ScanMp3File},
      {"avi", ReadAviFile},
      {"media", DecodeMediaFile},
      {"swf", ReadSwfMovie},
      {"service_answer", ParseServiceAnswer},
      {"form_body", StreamFormBody},
  }};
  return TARGETS;
}

void FuzzInvariantBroken(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

}  // namespace fuzzing
