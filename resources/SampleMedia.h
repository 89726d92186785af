#pragma once
// The sample pictures and sounds the data makers draw and play: patterned pictures written
// as JPEG, and short fading chords encoded to MP3 with the MP3 tool (lame).

#include <cstdint>
#include <string>
#include <vector>

constexpr int SAMPLE_PICTURE_KINDS = 12;

// COLORREF pixels of the numbered pattern (0 .. 11, taken modulo that count).
std::vector<uint32_t> SamplePicture(int picture, int32_t width, int32_t height);
bool WriteSamplePicture(int picture, int32_t width, int32_t height, const std::string& path);

// A chord on the root (Hz) that fades out over 1.5 s, as a 16-bit stereo WAV.
bool WriteChordWav(double root, const std::string& path);
// The same chord as an MP3 made by the tool; the WAV it went through is removed.
bool WriteChordMp3(const std::string& lame, double root, const std::string& mp3Path);
