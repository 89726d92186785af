// fw-make-effect-previews FOLDER: writes into FOLDER (the program folder's "Image") the 18 pictures the wizard shows for
// the transition effects: each is the frame renderer's own frame of that transition half-way
// from one sample picture to another (the effect without a transition shows the new picture).

#include <cstdio>
#include <string>

#include "common/FileUtil.h"
#include "common/PathUtil.h"
#include "frameweaver/output/FrameCanvas.h"
#include "frameweaver/output/FrameTransitions.h"
#include "frameweaver/project/ProjectTables.h"
#include "platform/image/ImageCodec.h"
#include "resources/MakerMain.h"
#include "resources/SampleMedia.h"

namespace {

constexpr int32_t WIDTH = 120;
constexpr int32_t HEIGHT = 90;
constexpr int FRAMES = 12;
constexpr int OLD_PICTURE = 8;  // sun over the sea
constexpr int NEW_PICTURE = 1;  // checkerboard

RasterImage Raster(int picture) {
  RasterImage image;
  image.Create(WIDTH, HEIGHT, 0);
  image.pixels = SamplePicture(picture, WIDTH, HEIGHT);
  return image;
}

// The frame half-way through the effect, read back from the renderer's own BMP image.
std::optional<platform::PixelImage> HalfWayFrame(int32_t effect) {
  FrameCanvas canvas(WIDTH, HEIGHT, 0);
  TransitionPicture incoming{Raster(NEW_PICTURE), 0, 0, WIDTH, HEIGHT};
  FrameBuffer frame;
  if (effect == EFFECT_NONE) {
    canvas.NewLayer(PICTURE_LAYER).DrawOver(incoming.image, 0, 0);
    frame = canvas.ComposeFrame(false);
  } else {
    canvas.NewLayer(PICTURE_LAYER).DrawOver(Raster(OLD_PICTURE), 0, 0);
    int written = 0;
    RenderTransition(canvas, effect, FRAMES, incoming, [&] {
      if (++written == FRAMES / 2) frame = canvas.ComposeFrame(false);
    });
  }
  if (!frame) return std::nullopt;
  return platform::DecodeBmp(*frame, nullptr);
}

bool MakeEffectPreviews(const std::string& images) {
  for (const TransitionEffect& effect : TransitionEffects()) {
    auto frame = HalfWayFrame(effect.code);
    std::optional<std::vector<uint8_t>> jpeg;
    if (frame) jpeg = platform::EncodeJpeg(frame->pixels, frame->width, frame->height, 90);
    if (!jpeg || !WriteWholeFile(JoinPath(images, effect.preview), *jpeg)) {
      std::fprintf(stderr, "fw-make-effect-previews: cannot make %s\n", effect.preview);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  return RunMaker(argc, argv, "fw-make-effect-previews", MakeEffectPreviews);
}
