// The player's pictures, pixel for pixel: checksums recorded from the player as it stood
// before it drew only what changed. A show of every effect code with captions and the
// closing credit, and a hand-made movie of scaled, turned, tiled, clipped and tinted bitmap
// fills that move, come and go; each played in order, backwards by jumps, and under another
// background colour.

#include <gtest/gtest.h>

#include "frameweaver/swfplayer/SwfPlayer.h"
#include "platform/ui/RecordingUi.h"
#include "tests/frameweaver/swfplayer/MovieWriter.h"
#include "tests/frameweaver/swfplayer/ShowFixture.h"
#include "tests/support/Fnv1a.h"

namespace {

using namespace swfplayer_test;

struct Checksums {
  uint64_t played, jumped, overridden;
};

Checksums Draw(SwfPlayer& player) {
  testing_support::Fnv1a played, jumped, overridden;
  player.GotoFrame(0);
  do {
    const auto& pixels = player.Picture().pixels;
    played.Add(pixels.data(), pixels.size() * sizeof pixels[0]);
  } while (player.NextFrame());
  for (int32_t frame = player.TotalFrames() - 1; frame >= 0; frame -= 3) {
    player.GotoFrame(frame);
    const auto& pixels = player.Picture().pixels;
    jumped.Add(pixels.data(), pixels.size() * sizeof pixels[0]);
  }
  player.SetBackgroundOverride(0x123456);
  for (int32_t frame = 0; frame < player.TotalFrames(); frame += 2) {
    player.GotoFrame(frame);
    const auto& pixels = player.Picture().pixels;
    overridden.Add(pixels.data(), pixels.size() * sizeof pixels[0]);
  }
  return {played.Value(), jumped.Value(), overridden.Value()};
}

void ExpectChecksums(const Checksums& got, const Checksums& want) {
  EXPECT_EQ(got.played, want.played) << std::hex << "played: 0x" << got.played;
  EXPECT_EQ(got.jumped, want.jumped) << std::hex << "jumped: 0x" << got.jumped;
  EXPECT_EQ(got.overridden, want.overridden) << std::hex << "overridden: 0x" << got.overridden;
}

TEST(PlayerChecksumTest, EveryEffectOfAShowIsDrawnAsBefore) {
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);
  ShowFixture show;
  show.AddScene(0, 0, 0, 250);
  for (int32_t effect = 1; effect <= 17; ++effect) show.AddScene(static_cast<uint32_t>(effect), effect, 500, 250);
  show.SetCaption(3, "Caption", 8, 6, 0x0000FF);
  show.SetCaption(12, "日本語の字幕", 4, 70, 0xFFFFFF);
  std::string why;
  auto player = SwfPlayer::Open(show.BuildMovie(), &why);
  ASSERT_TRUE(player) << why;
  ExpectChecksums(Draw(*player), {0xf170fd10dd153010, 0x9e7efd4ae3b1eff1, 0xf09202d8f8294036});
}

TEST(PlayerChecksumTest, BitmapFillsThatMoveAreDrawnAsBefore) {
  std::vector<uint32_t> opaque, translucent;
  for (uint32_t i = 0; i < 7 * 5; ++i) {
    opaque.push_back(0xFF000000u | (i * 37 % 256) << 16 | (i * 91 % 256) << 8 | (255 - i * 7));
    translucent.push_back((i * 29 % 256) << 24 | (i * 53 % 256) << 16 | (i * 11 % 256) << 8 | (i * 71 % 256));
  }
  ColorTransform tint;
  tint.mult[0] = 180, tint.add[1] = 40, tint.mult[3] = 200;
  const Matrix turned{0.8, 1.3, 0.45, -0.3, 600, 100};
  const Matrix shifted{1, 1, 0, 0, 130, 250};
  const Matrix shrunk{0.5, 0.75, 0, 0, -90, 40};

  MovieWriter movie(64, 48);
  movie.Background(0x204060)
      .Lossless(1, 7, 5, opaque, false)
      .Lossless(2, 7, 5, translucent, true)
      .RectangleShape(3, 2, 0, 0, 64, 48, {0x40, 0, 1, 50, 17, -33})      // tiled, scaled
      .RectangleShape(4, 3, 5, 5, 40, 30, {0x41, 0, 2, 13.5, 100, 60})    // clipped, smaller than a pixel
      .RectangleShape(5, 3, 10, 8, 30, 26, {0x43, 0, 1, 20, 200, 160})    // clipped, one to one
      .RectangleShape(6, 3, 0, 0, 12, 12, {0x00, 0x8000FF00})
      .Place2(1, 3, nullptr, nullptr)
      .Place2(2, 5, nullptr, nullptr)
      .ShowFrame()
      .Place2(3, 4, &turned, &tint)
      .ShowFrame()
      .ShowFrame()  // changes nothing
      .Place2(2, -1, &shifted, nullptr, true)
      .Place2(4, 6, &shrunk, nullptr)
      .ShowFrame()
      .Remove2(3)
      .Place2(1, -1, &turned, nullptr, true)
      .ShowFrame()
      .Background(0x0000FF)
      .ShowFrame();
  std::string why;
  auto player = SwfPlayer::FromBytes(movie.Finish(), &why);
  ASSERT_TRUE(player) << why;
  ExpectChecksums(Draw(*player), {0x9f626f0bdd9ad008, 0x10a57d01a7f8a91e, 0x5b3eb7bd92103c9d});
}

}  // namespace
