/*
 * Draws one frame of a movie by running the command-line program, decodes the PNG it writes, and
 * counts the pixels in which a picture differs from that frame.
 */
#include "tests/frameweaver/ui/SwfFrameOfCli.h"

#include <gtest/gtest.h>

#include "tests/support/RunCommand.h"

namespace testing_support {

std::optional<platform::PixelImage> SwfFrameOfCli(const std::string& cli, const std::string& movie, int32_t n,
                                                  const TempFolder& folder) {
  const std::string name = "swfframe.png";
  auto drawn = RunCommand(ShellQuote(cli) + " swfframe " + ShellQuote(NativeOf(movie)) + " " + std::to_string(n) +
                          " " + ShellQuote(NativeOf(folder.File(name))) + " 2>&1");
  // EXPECT rather than ASSERT, which could not return from a function that gives a value.
  EXPECT_EQ(drawn.exitCode, 0) << drawn.output;
  std::string why;
  auto frame = platform::DecodePng(folder.Read(name), &why);
  EXPECT_TRUE(frame.has_value()) << "frame " << n << ": " << why;
  return frame;
}

int DifferingPixels(const QImage& shown, const platform::PixelImage& frame) {
  if (shown.width() != frame.width || shown.height() != frame.height) return -1;
  int differing = 0;
  for (int32_t y = 0; y < frame.height; ++y) {
    for (int32_t x = 0; x < frame.width; ++x) {
      uint32_t c = frame.pixels[static_cast<size_t>(y) * static_cast<size_t>(frame.width) + static_cast<size_t>(x)];
      // A frame pixel has red in its lowest byte and QRgb has it in bits 16 to 23, so 0x0000FF
      // becomes 0xFF0000 here; the masks leave alpha out.
      differing += (shown.pixel(x, y) & 0xFFFFFF) != (qRgb(c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF) & 0xFFFFFF);
    }
  }
  return differing;
}

}  // namespace testing_support
