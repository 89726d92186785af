/*
 * Makes picture files for tests by encoding one pixel buffer to upright.png and letting
 * command-line tools derive the rest from it. Both writers call WriteUpright first, since the
 * later commands read that file back. Run turns a non-zero exit into a test failure that shows the
 * words of the command, and the remaining commands still run.
 */
#include "tests/support/PhotoFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/image/ImageCodec.h"
#include "tests/platform/image/ExternalTool.h"
#include "tests/support/RunCommand.h"

namespace testing_support {
namespace {

void Run(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) line += word + " ";
  EXPECT_EQ(RunTool(words), 0) << line;
}

// Returns nothing because ASSERT_TRUE needs a void function.
void WriteUpright(const TempFolder& folder, const std::vector<uint32_t>& upright, int32_t width, int32_t height) {
  auto png = platform::EncodePng(upright, width, height);
  ASSERT_TRUE(png);
  folder.Write("upright.png", *png);
}

}  // namespace

std::vector<uint32_t> UprightPhoto(int32_t width, int32_t height) {
  std::vector<uint32_t> pixels;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // The ranges stay inside a byte: with width 100, red runs from 30 to 30 + 99 * 200 / 100 =
      // 228, and blue swings between 50 and 190.
      auto red = static_cast<uint32_t>(30 + x * 200 / width);
      auto green = static_cast<uint32_t>(20 + y * 210 / height);
      auto blue = static_cast<uint32_t>(120 + 70 * std::sin((2 * x + y) / 17.0));
      pixels.push_back(blue << 16 | green << 8 | red);
    }
  }
  return pixels;
}

void WriteOrientedPhotos(const TempFolder& folder, const std::vector<uint32_t>& upright, int32_t width,
                         int32_t height) {
  WriteUpright(folder, upright, width, height);
  // What a camera stores so that the tag turns it upright again: the inverse of each tag's turn.
  const std::vector<std::string> STORED[] = {
      {}, {"-flop"}, {"-rotate", "180"}, {"-flip"}, {"-transpose"}, {"-rotate", "-90"}, {"-transverse"}, {"-rotate", "90"},
  };
  for (int orientation = 1; orientation <= 8; ++orientation) {
    std::string out = NativeOf(folder.File("o" + std::to_string(orientation) + ".jpg"));
    std::vector<std::string> convert = {"convert", NativeOf(folder.File("upright.png"))};
    // Orientation 6 tells a viewer to turn the picture 90 degrees clockwise, so STORED[5] turns it
    // 90 degrees the other way.
    convert.insert(convert.end(), STORED[orientation - 1].begin(), STORED[orientation - 1].end());
    convert.insert(convert.end(), {"-quality", "95", out});
    Run(convert);
    // With -n exiftool takes the orientation as a bare number, and -overwrite_original keeps it
    // from leaving a backup copy beside the file.
    Run({"exiftool", "-q", "-overwrite_original", "-n", "-Orientation=" + std::to_string(orientation), out});
  }
}

void WritePhotoKinds(const TempFolder& folder, const std::vector<uint32_t>& upright, int32_t width, int32_t height) {
  WriteUpright(folder, upright, width, height);
  std::string png = NativeOf(folder.File("upright.png"));
  auto out = [&](const char* kind) { return NativeOf(folder.File(std::string("photo.") + kind)); };
  Run({"convert", png, "-quality", "95", out("jpg")});
  Run({"heif-enc", "-q", "90", "-o", out("heic"), png});
  Run({"heif-enc", "-A", "-q", "90", "-o", out("avif"), png});
  Run({"cwebp", "-quiet", "-q", "95", png, "-o", out("webp")});
  // The PNG48: prefix makes ImageMagick write 16 bits for each of three channels.
  Run({"convert", png, "-depth", "16", "PNG48:" + out("png")});
}

std::vector<uint8_t> RgbOfPicture(const std::string& path) {
  auto decoded = RunCommand("ffmpeg -v error -i " + ShellQuote(path) + " -f rawvideo -pix_fmt rgb24 -");
  if (decoded.exitCode != 0) return {};
  return std::vector<uint8_t>(decoded.output.begin(), decoded.output.end());
}

}  // namespace testing_support
