#pragma once

#include <string>

namespace platform {
class AviReader;
class AviWriter;
}  // namespace platform

// Copies one stream (header, format, every sample as a key frame) into the destination.
// 0 on success, -1 on failure.
int CopyStream(platform::AviWriter& destination, platform::AviReader& source, int stream);

// The final AVI: the video stream of the video-only file, then the audio stream of the sound
// file when it is a WAV file (by extension, in any case) or a two-stream file. False on the
// first failing step, and then no output file is left behind.
bool MergeSoundIntoAvi(const std::string& outputPath, const std::string& videoPath,
                       const std::string& soundPath);

// The same result without copying the frames: the video-only file, which this program wrote,
// is moved into place and the sound stream added to it, so it is gone afterwards. Copies as
// above when the move cannot be made.
bool MergeSoundIntoMovedAvi(const std::string& outputPath, const std::string& videoPath,
                            const std::string& soundPath);
