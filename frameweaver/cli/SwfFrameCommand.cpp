// frameweaver-cli swfframe: one frame of any Flash movie as a PNG picture.

#include <cstdio>
#include <cstdlib>

#include "common/FileUtil.h"
#include "frameweaver/cli/CliCommands.h"
#include "frameweaver/swfplayer/SwfPlayer.h"

int RunSwfFrameCommand(const CliArgs& args) {
  if (args.size() != 3) return UsageError("swfframe");
  auto moviePath = PathArgument(args[0]);
  auto picturePath = PathArgument(args[2]);
  if (!moviePath || !picturePath) return 1;
  char* end = nullptr;
  long frame = std::strtol(args[1].c_str(), &end, 10);
  // strtol stops at the first character that is no digit, so "12x" leaves end on the x and is
  // refused. An empty word would leave end on the terminator and read as 0, hence its own test. A
  // number too large for long becomes LONG_MAX and is caught by the frame count below.
  if (args[1].empty() || *end != '\0' || frame < 0) {
    std::fprintf(stderr, "frameweaver-cli swfframe: the frame number must be a whole number from 0\n");
    return 1;
  }
  std::string why;
  auto player = SwfPlayer::Open(*moviePath, &why);
  if (!player) {
    std::fprintf(stderr, "frameweaver-cli swfframe: %s: %s\n", args[0].c_str(), why.c_str());
    return 1;
  }
  // Frames count from 0, so a movie of 3 frames takes 0 to 2. Passing this test also means the
  // narrowing to int32_t below loses nothing.
  if (frame >= player->TotalFrames()) {
    std::fprintf(stderr, "frameweaver-cli swfframe: the movie has %d frames (0 to %d)\n", player->TotalFrames(),
                 player->TotalFrames() - 1);
    return 1;
  }
  player->GotoFrame(static_cast<int32_t>(frame));
  const platform::PixelImage& picture = player->Picture();
  auto png = platform::EncodePng(picture.pixels, picture.width, picture.height);
  if (!png || !WriteWholeFile(*picturePath, *png)) {
    std::fprintf(stderr, "frameweaver-cli swfframe: %s could not be written\n", args[2].c_str());
    return 1;
  }
  std::printf("%s %dx%d frame %ld of %d\n", args[2].c_str(), picture.width, picture.height, frame,
              player->TotalFrames());
  return 0;
}
