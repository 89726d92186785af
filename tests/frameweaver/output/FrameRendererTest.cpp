// The show rendered to frame files: counts, transitions, the credit, turning, captions.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>

#include "common/FixedText.h"
#include "frameweaver/output/CaptionDrawing.h"
#include "frameweaver/output/FrameFiles.h"
#include "frameweaver/output/SceneFrameRenderer.h"
#include "frameweaver/picture/RasterImage.h"
#include "platform/image/ImageCodec.h"
#include "platform/ui/RecordingUi.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::TempFolder;

// Colours are packed with red in the low byte and blue in the high one, so byte order matters
// wherever a pixel is compared.
constexpr uint32_t RED = 0x0000FF;
constexpr uint32_t BLUE = 0xFF0000;

// Each test appends scenes to project_, renders the whole show into a temp folder and reads single
// frames back by number. Pictures are made at the stage's own size, so a pixel's place in the
// picture is also its place on the stage.
class FrameRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    project_->stage_width = 240;
    project_->stage_height = 320;
    project_->bg_color = BLUE;
  }

  // A JPEG of one colour at the stage size, or a gradient when asked.
  std::string Picture(const std::string& name, uint32_t colour, bool gradient = false) {
    std::vector<uint32_t> pixels(240 * 320, colour);
    if (gradient) {
      // The low byte follows x and the next follows y in steps of 16, so a swapped or mirrored
      // axis changes the colour: x = 100, y = 200 gives 0x60 and 0xC0, packed as 0x00C060.
      for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x) pixels[static_cast<size_t>(y * 240 + x)] = static_cast<uint32_t>((x & 0xF0) | ((y & 0xF0) << 8));
    }
    // JPEG is lossy even at quality 100, so tests against a known picture colour go through
    // Distance with a tolerance instead of asking for equality.
    dir_.Write(name, platform::EncodeJpeg(pixels, 240, 320, 100).value());
    return dir_.File(name);
  }

  SceneData& AddScene(const std::string& picture, int32_t effect, int32_t durationMs, int32_t effectMs = 500) {
    SceneData& scene = project_->Scene(project_->scene_count++);
    SetSceneDefaults(scene);
    SetFixedText(scene.image_file, picture);
    scene.effect = effect;
    scene.duration_ms = durationMs;
    scene.effect_ms = effectMs;
    scene.fit_mode = 2;
    return scene;
  }

  int Render(bool turn = false, const std::atomic<bool>* cancel = nullptr) {
    FrameRenderRequest request;
    request.basePath = dir_.File("frames/seq_bmp.bmp");
    request.turn = turn;
    request.creditAddress = "http://example.jp/";
    request.cancel = cancel;
    dir_.Write("frames/.keep", {});
    return RenderSceneFrames(*project_, request);
  }

  // Frame numbers start at 0. A file that fails to load marks the test failed but doesn't stop it,
  // and the image is returned regardless.
  RasterImage Frame(int n) {
    RasterImage image;
    EXPECT_TRUE(image.LoadBmp(FrameFilePath(dir_.File("frames/seq_bmp_"), n)));
    return image;
  }

  // The largest difference in one colour channel, with the top byte ignored: 0xCC0033 against RED
  // differs by 204 in blue and 204 in red, giving 204.
  static int Distance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift = 0; shift < 24; shift += 8) d = std::max(d, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return d;
  }

  platform::RecordingUi ui_;
  // Declared after ui_ because it refers to it: members are destroyed in reverse order, so the
  // scope ends while the recorder still exists.
  platform::ScopedUi scope_{ui_};
  TempFolder dir_;
  std::unique_ptr<ProjectData> project_ = std::make_unique<ProjectData>();
};

TEST_F(FrameRendererTest, ScenesWriteTheirDurationAndTransitionFrames) {
  AddScene(Picture("a.jpg", RED), 0, 3000);
  // The counts in these tests fit one frame per 83 ms, rounded down: 3000 ms gives 36 and 500 ms
  // gives 6.
  EXPECT_EQ(Render(), 36);
  AddScene(Picture("b.jpg", RED), 1, 3000, 500);  // E = 6
  EXPECT_EQ(Render(), 36 + 6 + 36);
  EXPECT_TRUE(dir_.Has("frames/seq_bmp_077.bmp"));
  EXPECT_FALSE(dir_.Has("frames/seq_bmp_078.bmp"));
  // The title counts scenes from 0, so the second scene is number 1.
  EXPECT_EQ(ui_.titles.back(), "画像変換中 シーン1");
}

TEST_F(FrameRendererTest, AFirstFadeComesFromTheBackgroundAFirstSplitWritesNothing) {
  AddScene(Picture("a.jpg", RED), 12, 166, 415);  // E = 5, two still frames
  ASSERT_EQ(Render(), 5 + 2);
  // At alpha 204 of 255 the blue background keeps 204 (0xCC) and the red picture adds 51 (0x33).
  EXPECT_LT(Distance(Frame(0).GetPixel(10, 10), 0xCC0033), 12);  // mostly background (alpha 204)
  EXPECT_LT(Distance(Frame(4).GetPixel(10, 10), RED), 8);         // alpha 0: the picture

  // A split needs an old picture to part; as the first scene it has none, which leaves the two
  // still frames.
  project_->Scene(0).effect = 9;
  EXPECT_EQ(Render(), 2);
}

TEST_F(FrameRendererTest, EveryTransitionWritesItsFramesAndEndsOnThePicture) {
  for (int32_t effect = 1; effect <= 17; ++effect) {
    project_->scene_count = 0;
    // The old picture is 0xFFFF00, unlike RED in every channel and unlike the BLUE background in
    // green, so bare background can't pass for it.
    AddScene(Picture("old.jpg", BLUE ^ 0x00FF00), 0, 83);
    AddScene(Picture("new.jpg", RED), effect, 83, 249);  // E = 3
    ASSERT_EQ(Render(), 1 + 3 + 1) << effect;
    EXPECT_LT(Distance(Frame(4).GetPixel(120, 160), RED), 8) << effect;
    // Frame 0 is the old still, 1 to 3 are the transition and 4 is the new still, which makes 2
    // the middle.
    RasterImage middle = Frame(2);
    if (effect == 12) {  // the fade shows a mix of both pictures
      EXPECT_GT(Distance(middle.GetPixel(120, 160), RED), 20);
      EXPECT_GT(Distance(middle.GetPixel(120, 160), BLUE ^ 0x00FF00), 20);
      continue;
    }
    // Mid-way the old picture still shows somewhere.
    bool oldVisible = false;
    for (int y = 0; y < 320 && !oldVisible; y += 4)
      for (int x = 0; x < 240 && !oldVisible; x += 4) oldVisible = Distance(middle.GetPixel(x, y), BLUE ^ 0x00FF00) < 8;
    EXPECT_TRUE(oldVisible) << effect;
  }
}

// Turned a quarter counter-clockwise: the stage's top-right corner comes to the top left.
TEST_F(FrameRendererTest, TurnedFramesAreTheStageTurnedAQuarter) {
  AddScene(Picture("g.jpg", 0, true), 0, 83);
  ASSERT_EQ(Render(false), 1);
  RasterImage upright = Frame(0);
  // This render writes frame 0 again, so the upright one has to be in memory already.
  ASSERT_EQ(Render(true), 1);
  RasterImage turned = Frame(0);
  ASSERT_EQ(turned.width, 320);
  ASSERT_EQ(turned.height, 240);
  // Stage pixel (x, y) lands at (y, 239 - x), so (239, 0) goes to (0, 0). Both renders decode the
  // same JPEG, which is why exact equality holds here.
  for (int y = 0; y < 320; y += 7)
    for (int x = 0; x < 240; x += 5) ASSERT_EQ(turned.GetPixel(y, 239 - x), upright.GetPixel(x, y)) << x << "," << y;
}

TEST_F(FrameRendererTest, TheCreditShowsOverTheLastOfFiveScenes) {
  // Counting one exact colour works because captions are drawn without blended edges.
  auto greenPixels = [&](int frame) {
    RasterImage image = Frame(frame);
    int count = 0;
    for (uint32_t p : image.pixels) count += p == 0x007F00;
    return count;
  };
  for (int i = 0; i < 4; ++i) AddScene(Picture("s.jpg", RED), 0, 166);
  ASSERT_EQ(Render(), 8);
  // Four scenes of two frames each end at frame 7, still without a credit; the fifth scene adds
  // frames 8 and 9.
  EXPECT_EQ(greenPixels(7), 0);
  AddScene(Picture("s.jpg", RED), 0, 166);
  ASSERT_EQ(Render(), 10);  // the credit adds no frame
  // Every pixel of the address lies on the stage: as many as it sets on a layer wide enough.
  RasterImage unclipped;
  ASSERT_TRUE(DrawCaption(unclipped, 1000, 100, "http://example.jp/", 20, 20, 0x007F00));
  int whole = static_cast<int>(std::count(unclipped.pixels.begin(), unclipped.pixels.end(), 0x007F00u));
  // Guards against an empty match: if no text were drawn, both counts would be 0 and agree.
  EXPECT_GT(whole, 20);
  EXPECT_EQ(greenPixels(8), whole);
  EXPECT_EQ(greenPixels(9), whole);
  EXPECT_EQ(greenPixels(7), 0);
}

TEST_F(FrameRendererTest, CancellingStopsAtTheNextScene) {
  AddScene(Picture("s.jpg", RED), 0, 166);
  // The flag is already set before rendering begins, so not even the first scene gives a frame.
  std::atomic<bool> cancel{true};
  EXPECT_EQ(Render(false, &cancel), 0);
}

TEST(CaptionDrawing, PixelsAreTheColourOrUntouchedAndEachCharacterAdvances) {
  ASSERT_FALSE(CaptionFontPath().empty()) << "fonts-ipafont-gothic is needed";
  // Gives the last column with ink, or -1 if nothing was drawn, and checks on the way that each
  // pixel is either the full colour or still transparent.
  auto rightmost = [](const std::string& text) {
    RasterImage layer;
    DrawCaption(layer, 240, 40, text, 5, 5, RED);
    int right = -1, painted = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 240; ++x) {
        uint32_t p = layer.GetPixel(x, y);
        EXPECT_TRUE(p == RED || p == TRANSPARENT_PIXEL);
        if (p == RED) {
          right = std::max(right, x);
          ++painted;
        }
      }
    EXPECT_GT(painted, 0) << text;
    return right;
  };
  int one = rightmost("あ");
  int two = rightmost("ああ");
  int spaced = rightmost("あ あ");
  int ascii = rightmost("A  B");
  EXPECT_GT(two, one + 8);     // a double-byte character is one glyph of about 13 pixels
  EXPECT_GT(spaced, two + 1);  // a blank moves the pen without drawing
  EXPECT_GT(ascii, rightmost("AB"));
}

TEST(CaptionDrawing, GlyphsStandOnOneBaselineBelowTheLinesTop) {
  RasterImage layer;
  ASSERT_TRUE(DrawCaption(layer, 120, 40, "Hxgo", 4, 10, RED));
  // Each letter is a run of columns with ink; its top and bottom rows.
  struct Letter {
    // The start values lie outside the 40 rows, so the first inked pixel replaces both, and a
    // bottom still at -1 marks a blank column.
    int top = 40, bottom = -1;
  };
  std::vector<Letter> letters;
  bool inLetter = false;
  for (int x = 0; x < 120; ++x) {
    Letter column;
    for (int y = 0; y < 40; ++y) {
      if (layer.GetPixel(x, y) != RED) continue;
      column.top = std::min(column.top, y);
      column.bottom = std::max(column.bottom, y);
    }
    bool ink = column.bottom >= 0;
    // A blank column ends a letter, so glyphs that touched would merge into one; the count of four
    // is asserted before the letters are indexed.
    if (ink && !inLetter) letters.push_back(column);
    if (ink) {
      letters.back().top = std::min(letters.back().top, column.top);
      letters.back().bottom = std::max(letters.back().bottom, column.bottom);
    }
    inLetter = ink;
  }
  ASSERT_EQ(letters.size(), 4u);
  const Letter& h = letters[0];
  const Letter& x = letters[1];
  const Letter& g = letters[2];
  const Letter& o = letters[3];
  EXPECT_NEAR(x.bottom, h.bottom, 1);
  EXPECT_NEAR(o.bottom, h.bottom, 1);
  EXPECT_GT(g.bottom, h.bottom + 1);  // the descender
  EXPECT_GT(x.top, h.top + 1);        // lower case stands lower, not hanging from the top
  // The line's top is at y: the capital starts just below it, nothing above it.
  EXPECT_GE(h.top, 10);
  // With y = 10, rows 10 to 13 are accepted, which rules out text whose baseline, not its top, was
  // put at y.
  EXPECT_LE(h.top, 13);
}

}  // namespace
