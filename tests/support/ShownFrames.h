#pragma once
// Frames of a video as a player shows them: decoded by ffmpeg, whose default autorotate
// applies the display matrix of a track. And how alike two such frames are.

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct ShownFrame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // R, G, B per pixel, row by row from the top
};

// The frame shown at a time in seconds of a video (a file-system path); 0 x 0 when ffmpeg
// gives none.
ShownFrame ShownFrameAt(const std::string& path, double seconds);

// The peak signal-to-noise ratio of two frames in dB over all three colours: 0 when their
// sizes differ or they are empty, 99 when they are equal.
double Psnr(const ShownFrame& a, const ShownFrame& b);

}  // namespace testing_support
