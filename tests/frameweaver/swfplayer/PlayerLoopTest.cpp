// Playing on past the last frame: the movie starts over at frame 0 and draws it as a fresh
// start does, captions included; a movie of one frame stands.

#include <gtest/gtest.h>

#include "common/FixedText.h"
#include "frameweaver/swfplayer/SwfPlayer.h"
#include "platform/ui/RecordingUi.h"
#include "tests/frameweaver/swfplayer/ShowFixture.h"

namespace {

using namespace swfplayer_test;

// Five scenes with a caption each: the first one's stands in frame 0, and at the end the
// last one's stands beside the closing credit.
std::string CaptionedShow(ShowFixture& show, bool captions) {
  for (uint32_t i = 0; i < 5; ++i) {
    SceneData& scene = show.AddScene(i, i == 0 ? 0 : 1, 250, 500);
    if (captions) SetFixedText(scene.text, "Scene " + std::to_string(i + 1));
    scene.text_x = 8;
    scene.text_y = 40;
    scene.text_color = 0x00FFFF;
  }
  return show.BuildMovie();
}

TEST(PlayerLoopTest, FrameZeroAfterALoopIsDrawnAsAtAFreshStart) {
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);
  ShowFixture show, uncaptioned;
  std::string movie = CaptionedShow(show, true);
  auto fresh = SwfPlayer::Open(movie);
  auto bare = SwfPlayer::Open(CaptionedShow(uncaptioned, false));
  ASSERT_TRUE(fresh && bare);
  const std::vector<uint32_t> first = fresh->Picture().pixels;
  ASSERT_NE(first, bare->Picture().pixels) << "frame 0 shows the first caption";

  // Played as the preview plays it: every frame drawn, then on past the last.
  auto player = SwfPlayer::Open(movie);
  ASSERT_TRUE(player);
  int32_t played = 0;
  do {
    (void)player->Picture();
    ++played;
    ASSERT_TRUE(player->PlayNextFrame());
  } while (player->FrameNum() != 0 && played <= player->TotalFrames());
  EXPECT_EQ(played, player->TotalFrames());
  EXPECT_EQ(player->Picture().pixels, first);
}

TEST(PlayerLoopTest, MovieOfOneFrameStands) {
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);
  ShowFixture show;
  show.AddScene(0, 0, 0, 83);
  auto player = SwfPlayer::Open(show.BuildMovie());
  ASSERT_TRUE(player);
  ASSERT_EQ(player->TotalFrames(), 1);
  EXPECT_FALSE(player->PlayNextFrame());
  EXPECT_EQ(player->FrameNum(), 0);
}

}  // namespace
