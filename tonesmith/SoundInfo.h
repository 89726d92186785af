#pragma once
// The line under Tonesmith's views that says what is loaded: the file's name, its length, and
// the range the effects take, in seconds (code page 932).

#include <cstdint>
#include <string>

// rangeEnd 0 is the end of the sound; a range past the end is shown cut at it.
std::string SoundInfoLine(const std::string& fileName, uint32_t frames, uint32_t sampleRate, int32_t rangeStart,
                          int32_t rangeEnd);
