// The player against the AVI path's frame renderer: one show of every effect code, captions
// and the closing credit, built as a movie and as frames; frame N of each must agree within
// JPEG noise, and going to a frame must give the picture that playing up to it gives.

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "frameweaver/swf/SwfMovie.h"
#include "frameweaver/swfplayer/SwfPlayer.h"
#include "platform/ui/RecordingUi.h"
#include "tests/frameweaver/swfplayer/ShowFixture.h"

namespace {

using namespace swfplayer_test;

// Both sides decode JPEGs of one picture (the frames from the picture file or its quality-100
// copy, the movie from that copy) and blend fades with their own rounding: what remains is
// JPEG noise and rounding, well under one level per channel on average.
constexpr double MAX_MEAN_DIFFERENCE_TO_FRAMES = 1.0;
constexpr int32_t TRANSITION_MS = 250;  // 3 frames
constexpr int32_t STILL_MS = 250;       // 3 frames
constexpr int32_t FRAMES_PER_STEP = 3;

struct FramePart {
  int scene;
  bool transition;
};

class PlayerVsFramesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    show_.AddScene(0, 0, 0, STILL_MS);
    for (int32_t effect = 1; effect <= 17; ++effect) show_.AddScene(static_cast<uint32_t>(effect), effect, TRANSITION_MS, STILL_MS);
    show_.SetCaption(2, "Caption", 8, 6, 0x0000FF);
    show_.SetCaption(17, "End", 10, 10, 0x00FFFF);  // the credit comes over this caption
    show_.SetCaption(13, "日本語の字幕", 4, 70, 0xFFFFFF);
    // Each scene's frames: its transition (none for the first), then its still frames.
    for (int scene = 0; scene < show_.Project().scene_count; ++scene) {
      int transition = scene == 0 ? 0 : FRAMES_PER_STEP;
      for (int i = 0; i < transition; ++i) parts_.push_back({scene, true});
      for (int i = 0; i < FRAMES_PER_STEP; ++i) parts_.push_back({scene, false});
    }
  }

  // Where the two draw a text differently by design: the movie's caption is an edit text of
  // 34-pixel device text in bounds of 30 pixels per byte, the frames' a 13-pixel caption;
  // the frames show the credit over the whole last scene, the movie in six frames after it.
  std::vector<PixelRect> TextAreas(int frame) const {
    std::vector<PixelRect> masks;
    const FramePart& part = parts_[static_cast<size_t>(frame)];
    const SceneData& scene = show_.Project().Scene(part.scene);
    size_t length = std::strlen(scene.text);
    if (length > 0 && !part.transition) {
      masks.push_back({scene.text_x, scene.text_y, scene.text_x + static_cast<int32_t>(length) * 30, scene.text_y + 34});
    }
    CreditPlace credit = ClosingCreditPlace(STAGE_W, STAGE_H, CREDIT);
    masks.push_back({credit.x, credit.y, STAGE_W, STAGE_H});
    return masks;
  }

  platform::RecordingUi ui_;
  platform::ScopedUi scope_{ui_};
  ShowFixture show_;
  std::vector<FramePart> parts_;
};

TEST_F(PlayerVsFramesTest, EveryFrameAgreesWithTheFrameRendererWithinJpegNoise) {
  std::string movie = show_.BuildMovie();
  int frames = show_.RenderFrames();
  ASSERT_EQ(frames, static_cast<int>(parts_.size()));
  std::string why;
  auto player = SwfPlayer::Open(movie, &why);
  ASSERT_TRUE(player) << why;
  // The movie adds six frames of closing credit after the last scene.
  ASSERT_EQ(player->TotalFrames(), frames + 6);
  ASSERT_EQ(player->StageWidth(), STAGE_W);

  for (int n = 0; n < frames; ++n) {
    player->GotoFrame(n);
    const FramePart& part = parts_[static_cast<size_t>(n)];
    int32_t effect = show_.Project().Scene(part.scene).effect;
    double difference = MeanDifference(player->Picture().pixels, show_.Frame(n), TextAreas(n));
    EXPECT_LT(difference, MAX_MEAN_DIFFERENCE_TO_FRAMES) << "frame " << n << ", scene " << part.scene << ", effect " << effect
                                               << (part.transition ? " (transition)" : " (still)");
  }

  // The credit's frames: the last scene's picture and caption with dark green text at the
  // credit's place.
  RasterImage last = show_.Frame(frames - 1);
  CreditPlace credit = ClosingCreditPlace(STAGE_W, STAGE_H, CREDIT);
  for (int n = frames; n < frames + 6; ++n) {
    player->GotoFrame(n);
    const auto& pixels = player->Picture().pixels;
    EXPECT_LT(MeanDifference(pixels, last, TextAreas(frames - 1)), MAX_MEAN_DIFFERENCE_TO_FRAMES);
    int green = 0;
    for (int32_t y = credit.y; y < STAGE_H; ++y) {
      for (int32_t x = credit.x; x < STAGE_W; ++x) {
        uint32_t p = pixels[static_cast<size_t>(y * STAGE_W + x)];
        green += (p & 0xFF) < 60 && (p >> 8 & 0xFF) > 90 && (p >> 8 & 0xFF) < 160 && (p >> 16) < 60;
      }
    }
    EXPECT_GT(green, 5) << "frame " << n;
  }
}

TEST_F(PlayerVsFramesTest, GoingToAFrameGivesThePictureOfPlayingUpToIt) {
  auto player = SwfPlayer::Open(show_.BuildMovie());
  ASSERT_TRUE(player);
  std::vector<std::vector<uint32_t>> played;
  player->GotoFrame(0);
  do {
    played.push_back(player->Picture().pixels);
  } while (player->NextFrame());
  ASSERT_EQ(static_cast<int>(played.size()), player->TotalFrames());

  const int last = player->TotalFrames() - 1;
  std::mt19937 random(7);
  std::uniform_int_distribution<int> any(0, last);
  std::vector<std::pair<int, int>> jumps = {{last, 0}, {0, last}, {last, last / 2}, {5, 6}, {6, 5}, {20, 20 + SNAPSHOT_INTERVAL}};
  for (int i = 0; i < 60; ++i) jumps.push_back({any(random), any(random)});
  for (auto [from, to] : jumps) {
    player->GotoFrame(from);
    (void)player->Picture();
    player->GotoFrame(to);
    ASSERT_EQ(player->FrameNum(), to);
    EXPECT_TRUE(player->Picture().pixels == played[static_cast<size_t>(to)]) << "from " << from << " to " << to;
  }
}

}  // namespace
