// fw-make-data-files FOLDER: writes the program folder's stand-in data files: "damy.jpg",
// the picture the preview box shows before a scene is chosen, and "damy.swf", the movie the
// preview holds while no show is built (one frame showing that picture).

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/FileUtil.h"
#include "common/PathUtil.h"
#include "frameweaver/swf/SwfBuilder.h"
#include "platform/image/ImageCodec.h"
#include "resources/MakerMain.h"

namespace {

constexpr int32_t WIDTH = 240;
constexpr int32_t HEIGHT = 180;
constexpr uint32_t BACKGROUND = 0x00F3F3F3;  // COLORREF of the windows' background

// A calm sage gradient with a soft light in the middle.
std::vector<uint32_t> Picture() {
  std::vector<uint32_t> pixels(static_cast<size_t>(WIDTH) * HEIGHT);
  for (int32_t y = 0; y < HEIGHT; ++y) {
    for (int32_t x = 0; x < WIDTH; ++x) {
      double t = static_cast<double>(y) / HEIGHT;
      double glow = std::max(0.0, 1.0 - std::hypot(x - WIDTH / 2.0, y - HEIGHT / 2.0) / 110.0);
      auto channel = [&](double top, double bottom) {
        return static_cast<uint32_t>(std::clamp(top + (bottom - top) * t + 40 * glow, 0.0, 255.0));
      };
      uint32_t r = channel(205, 150), g = channel(225, 185), b = channel(212, 165);
      pixels[static_cast<size_t>(y) * WIDTH + static_cast<size_t>(x)] = r | (g << 8) | (b << 16);
    }
  }
  return pixels;
}

bool WriteMovie(const std::string& jpegPath, const std::string& moviePath) {
  CSwfBuilder movie;
  movie.SetStageSize(WIDTH, HEIGHT);
  movie.SetBgColor(BACKGROUND);
  movie.BeginMovie();
  movie.DefineBitsJpeg(1, jpegPath);
  movie.DefineBitmapShape2(2, 1, 0, 0, HEIGHT * 20, WIDTH * 20, PixelRect{0, 0, WIDTH, HEIGHT});
  movie.PlaceObject(2, 0, 0, true, false, 1, false, 0, 0, 255);
  movie.ShowFrames(1);
  movie.EndMovie();
  return movie.SaveToFile(moviePath);
}

bool MakeDataFiles(const std::string& folder) {
  std::string jpegPath = JoinPath(folder, "damy.jpg");
  auto jpeg = platform::EncodeJpeg(Picture(), WIDTH, HEIGHT, 90);
  if (!jpeg || !WriteWholeFile(jpegPath, *jpeg)) return false;
  return WriteMovie(jpegPath, JoinPath(folder, "damy.swf"));
}

}  // namespace

int main(int argc, char** argv) { return RunMaker(argc, argv, "fw-make-data-files", MakeDataFiles); }
