/*
 * Has ffmpeg write one video frame as a PPM to standard output, parses that into a ShownFrame, and
 * compares two such frames by their mean squared difference. A failed command, an odd header or
 * too few pixel bytes gives an empty frame, which Psnr rates 0.
 */
#include "tests/support/ShownFrames.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "tests/support/RunCommand.h"

namespace testing_support {

ShownFrame ShownFrameAt(const std::string& path, double seconds) {
  char at[32];
  std::snprintf(at, sizeof at, "%.3f", seconds);
  CommandResult result = RunCommand("ffmpeg -nostdin -v error -ss " + std::string(at) + " -i " + ShellQuote(path) +
                                    " -frames:v 1 -f image2pipe -c:v ppm -pix_fmt rgb24 -");
  // A binary PPM: "P6", width, height, 255, one white-space byte, then the pixels.
  std::istringstream header(result.output);
  std::string magic;
  int width = 0, height = 0, maximum = 0;
  header >> magic >> width >> height >> maximum;
  if (result.exitCode != 0 || !header || magic != "P6" || maximum != 255 || width <= 0 || height <= 0) return {};
  // tellg() stands just after the maximum, so one more byte is skipped: for "P6\n2 2\n255\n" that
  // is 10 + 1 = 11, followed by 2 * 2 * 3 = 12 sample bytes.
  size_t start = static_cast<size_t>(header.tellg()) + 1;
  size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
  if (result.output.size() < start + bytes) return {};
  ShownFrame frame{width, height, {}};
  frame.rgb.assign(result.output.begin() + static_cast<long>(start),
                   result.output.begin() + static_cast<long>(start + bytes));
  return frame;
}

double Psnr(const ShownFrame& a, const ShownFrame& b) {
  if (a.rgb.empty() || a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size()) return 0;
  double squares = 0;
  for (size_t i = 0; i < a.rgb.size(); ++i) {
    double difference = static_cast<double>(a.rgb[i]) - static_cast<double>(b.rgb[i]);
    squares += difference * difference;
  }
  // Equal frames would divide by zero below.
  if (squares == 0) return 99;
  // If every sample differs by 1, the mean square is 1 and the result about 48.1 dB.
  return 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.rgb.size()) / squares);
}

}  // namespace testing_support
