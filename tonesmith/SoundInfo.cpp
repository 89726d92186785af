/*
 * Builds the status line from frame counts, cutting the range to the sound before turning it into
 * seconds.
 */
#include "tonesmith/SoundInfo.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string Seconds(uint32_t frames, uint32_t sampleRate) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", sampleRate == 0 ? 0.0 : static_cast<double>(frames) / sampleRate);
  return text;
}

}  // namespace

std::string SoundInfoLine(const std::string& fileName, uint32_t frames, uint32_t sampleRate, int32_t rangeStart,
                          int32_t rangeEnd) {
  uint32_t start = std::min(frames, static_cast<uint32_t>(std::max(0, rangeStart)));
  uint32_t end = rangeEnd <= 0 ? frames : std::min(frames, static_cast<uint32_t>(rangeEnd));
  // A start past the end gives an empty range: in 1000 frames, a range of 800 to 500 becomes 800
  // to 800.
  end = std::max(start, end);
  return fileName + "　長さ " + Seconds(frames, sampleRate) + "秒　範囲 " + Seconds(start, sampleRate) + "～" +
         Seconds(end, sampleRate) + "秒";
}
