// The preview's position bar of the real program under an X server with a window manager:
// the real pointer drags the thumb of the stopped preview, and the preview shows the frame
// the thumb stands at, as frameweaver-cli swfframe draws it from the program's own preview
// movie.

#include <QTest>

#include <algorithm>
#include <string>

#include "common/FixedText.h"
#include "frameweaver/project/SceneData.h"
#include "tests/frameweaver/ui/FrameweaverXSession.h"
#include "tests/frameweaver/ui/SwfFrameOfCli.h"

namespace frameweaver_x11 {
namespace {

// Within the preview's frame unscaled: the preview's pixels are the movie's.
constexpr int32_t STAGE_W = 240, STAGE_H = 180;
constexpr int SCENE_COUNT = 5;
constexpr int32_t FRAMES_PER_SCENE = 12;  // 1000 ms, no transition
constexpr int32_t LAST_FRAME = SCENE_COUNT * FRAMES_PER_SCENE - 1;
// Where the window puts the bar, and the preview centred in its frame.
constexpr QRect BAR(565, 337, 370, 20);
constexpr QRect PREVIEW(565 + (432 - STAGE_W) / 2, 5 + (325 - STAGE_H) / 2, STAGE_W, STAGE_H);
// How far the frame under the pointer may be from its share of the bar's width: the arrows
// and half the thumb take some of that width, and a pixel is more than one frame.
constexpr int32_t FRAMES_OFF = 6;

class PreviewXTest : public FrameweaverXSession {
 protected:
  // Scenes of a colour and a caption each.
  ProjectData ColourShow() {
    ProjectData show;
    show.stage_width = STAGE_W;
    show.stage_height = STAGE_H;
    for (int i = 0; i < SCENE_COUNT; ++i) {
      uint32_t colour = 0x303030u + 0x402010u * static_cast<uint32_t>(i);
      std::string name = "scene" + std::to_string(i) + ".jpg";
      folder_.Write(name, platform::EncodeJpeg(std::vector<uint32_t>(STAGE_W * STAGE_H, colour), STAGE_W, STAGE_H, 90).value());
      SceneData& scene = show.Scene(show.scene_count++);
      SetSceneDefaults(scene);
      SetFixedText(scene.image_file, folder_.File(name));
      SetFixedText(scene.text, "Scene " + std::to_string(i + 1));
      scene.effect = 0;
      scene.duration_ms = 1000;
    }
    return show;
  }

  // The frame near the one expected that the preview shows exactly, or -1.
  int32_t ShownFrameNear(const QImage& shown, int32_t expected) {
    for (int32_t n = std::max(0, expected - FRAMES_OFF); n <= std::min(LAST_FRAME, expected + FRAMES_OFF); ++n) {
      auto frame = testing_support::SwfFrameOfCli(testing_support::NativeOf(folder_.File("frameweaver-cli")),
                                                  folder_.File("tmp.swf"), n, folder_);
      if (frame && testing_support::DifferingPixels(shown, *frame) == 0) return n;
    }
    return -1;
  }
};

TEST_F(PreviewXTest, DraggedThumbShowsItsFrameWhileStopped) {
  UsedBefore(ColourShow());
  Start();
  XWindow main = WaitForMain("preview-start", QStringLiteral("Frameweaver 240 X 180"));
  program_.Click(main, PLAY_STOP);

  struct Drag {
    const char* screenshot;
    int x;
    int32_t frame;
  };
  // From the left of the track (which takes the thumb there) to the middle, then on.
  QPoint grip(BAR.left() + 30, BAR.center().y());
  int32_t before = -1;
  for (const Drag& drag : {Drag{"preview-dragged-to-middle", BAR.center().x(), LAST_FRAME / 2},
                           Drag{"preview-dragged-on", BAR.left() + BAR.width() * 3 / 4, LAST_FRAME * 3 / 4}}) {
    QPoint to(drag.x, BAR.center().y());
    program_.Drag(main, grip, main, to);
    grip = to;
    QImage shown = program_.Screenshot(main, drag.screenshot).copy(PREVIEW);
    int32_t frame = ShownFrameNear(shown, drag.frame);
    EXPECT_NE(frame, -1) << drag.screenshot << ": none of the frames near " << drag.frame;
    EXPECT_NE(frame, before) << drag.screenshot;
    before = frame;
  }
  Quit(main);
}

}  // namespace
}  // namespace frameweaver_x11
