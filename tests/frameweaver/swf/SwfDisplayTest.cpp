// The movie as a player shows it, read back by the test reader that follows the display-list
// rules (one character per depth), against the frames the video path renders of the same
// show.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "common/FixedText.h"
#include "frameweaver/output/FrameFiles.h"
#include "frameweaver/output/SceneFrameRenderer.h"
#include "frameweaver/swf/SwfBuilder.h"
#include "frameweaver/swf/SwfMovie.h"
#include "platform/image/ImageCodec.h"
#include "platform/ui/RecordingUi.h"
#include "tests/support/SwfReader.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace testing_support;

// JPEG noise between the two outputs: a still picture of fit mode 0 or 1 comes into the
// video frames fitted in memory, into the movie through the quality-100 prepared JPEG, whose
// halved chroma smears hard colour edges (up to some 50 levels next to the background row a
// fitted picture may leave); fades round their blend differently. In every frame at most 1%
// of the pixels may differ by more than NOISY_DIFFERENCE in a channel, and the channels by
// MEAN_DIFFERENCE on average. A picture one pixel off, or an edge repeated, fails both.
constexpr int NOISY_DIFFERENCE = 24;
constexpr double MOST_NOISY_SHARE = 0.01;
constexpr double MEAN_DIFFERENCE = 2.0;

struct ScenePlan {
  const char* picture;
  int32_t effect;
  int32_t fitMode = 2;
  int32_t basePoint = 0;
  int32_t imageX = 0;
  int32_t imageY = 0;
};

// Sharp 8-pixel blocks over a gradient, different for each seed: a picture moved by one
// pixel, or an edge repeated, differs from its reference far beyond the JPEG noise.
std::vector<uint8_t> BlockPicture(int32_t width, int32_t height, uint32_t seed) {
  std::vector<uint32_t> pixels;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint32_t lift = ((x / 8 + y / 8 + seed) % 2) * 60;
      uint32_t red = uint32_t(x * 150 / width) + lift;
      uint32_t green = uint32_t(y * 150 / height) + lift;
      uint32_t blue = (seed * 70) % 150 + lift;
      pixels.push_back(blue << 16 | green << 8 | red);
    }
  }
  return platform::EncodeJpeg(pixels, width, height, 95).value();
}

class SwfDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override { NewProject(120, 160); }

  void NewProject(int32_t width, int32_t height) {
    project_ = std::make_unique<ProjectData>();
    project_->stage_width = width;
    project_->stage_height = height;
    project_->bg_color = 0x405060;
  }

  std::string Picture(const std::string& name, int32_t width, int32_t height, uint32_t seed) {
    if (!dir_.Has(name)) dir_.Write(name, BlockPicture(width, height, seed));
    return dir_.File(name);
  }

  // Four transition frames: the slides then step by whole pixels in both outputs (the movie
  // steps a stage / E in twips, the video frames in pixels).
  SceneData& AddScene(const ScenePlan& plan, int32_t transitionFrames = 4, int32_t stillFrames = 1) {
    SceneData& scene = project_->Scene(project_->scene_count++);
    SetSceneDefaults(scene);
    SetFixedText(scene.image_file, plan.picture);
    scene.effect = plan.effect;
    scene.effect_ms = transitionFrames * 83;
    scene.duration_ms = stillFrames * 83;
    scene.fit_mode = plan.fitMode;
    scene.base_point = plan.basePoint;
    scene.image_x = plan.imageX;
    scene.image_y = plan.imageY;
    return scene;
  }

  SwfMovieData Movie() {
    EXPECT_TRUE(BuildSwfMovie(*project_, dir_.File("show.swf"), false, dir_.Path(), settings_));
    SwfMovieData movie = ReadSwf(dir_.Read("show.swf"));
    EXPECT_EQ(movie.problems, std::vector<std::string>{});
    EXPECT_EQ(movie.ignoredPlacements, 0) << "characters placed on a taken depth";
    return movie;
  }

  // The video path's frames, as their BMP files decode.
  std::vector<platform::PixelImage> VideoFrames() {
    FrameRenderRequest request;
    request.basePath = dir_.File("frames/seq_bmp.bmp");
    request.creditAddress = "";
    dir_.Write("frames/.keep", {});
    int count = RenderSceneFrames(*project_, request);
    std::vector<platform::PixelImage> frames;
    for (int n = 0; n < count; ++n) {
      auto decoded = platform::DecodeBmp(dir_.Read("frames/" + FrameFilePath("seq_bmp_", n)));
      EXPECT_TRUE(decoded) << n;
      frames.push_back(decoded.value_or(platform::PixelImage{}));
    }
    return frames;
  }

  // Every frame of the movie against the video frame of the same number. Texts are not
  // drawn by the reader, so the video frames are rendered without the closing credit; the
  // movie shows it in six frames of its own after the last scene.
  void ExpectSameFrames(const std::string& what) {
    SwfMovieData movie = Movie();
    std::vector<platform::PixelImage> video = VideoFrames();
    size_t creditFrames = project_->scene_count >= CREDIT_MIN_SCENES ? 6 : 0;
    ASSERT_EQ(movie.frames.size(), video.size() + creditFrames) << what;
    for (size_t n = 0; n < video.size(); ++n) {
      RgbPicture shown = RenderSwfFrame(movie, n);
      ASSERT_EQ(shown.width, video[n].width);
      ASSERT_EQ(shown.height, video[n].height);
      int64_t sum = 0, noisy = 0;
      for (size_t i = 0; i < shown.rgb.size(); ++i) {
        int worst = 0;
        for (int shift = 0; shift < 24; shift += 8) {
          int d = std::abs(int(shown.rgb[i] >> (16 - shift) & 0xFF) - int(video[n].pixels[i] >> shift & 0xFF));
          worst = std::max(worst, d);
          sum += d;
        }
        noisy += worst > NOISY_DIFFERENCE;
      }
      double share = double(noisy) / double(shown.rgb.size());
      double mean = double(sum) / double(3 * shown.rgb.size());
      EXPECT_LE(share, MOST_NOISY_SHARE) << what << ", frame " << n;
      EXPECT_LE(mean, MEAN_DIFFERENCE) << what << ", frame " << n;
      if (share > MOST_NOISY_SHARE || mean > MEAN_DIFFERENCE) return;  // one frame says enough
    }
  }

  platform::RecordingUi ui_;
  platform::ScopedUi scope_{ui_};
  TempFolder dir_;
  std::unique_ptr<ProjectData> project_;
  FrameweaverSettings settings_ = DefaultFrameweaverSettings();
};

TEST_F(SwfDisplayTest, EveryEffectShowsWhatTheVideoFramesShow) {
  std::string a = Picture("a.jpg", 120, 160, 1), b = Picture("b.jpg", 120, 160, 2), c = Picture("c.jpg", 120, 160, 3);
  for (int32_t effect = 0; effect <= 17; ++effect) {
    NewProject(120, 160);
    // The second transition follows a transition, the first a still picture.
    AddScene({a.c_str(), 0});
    AddScene({b.c_str(), effect});
    AddScene({c.c_str(), effect});
    ExpectSameFrames("effect " + std::to_string(effect));
  }
}

TEST_F(SwfDisplayTest, OffSizePicturesStayAtTheirSizeAndPlace) {
  std::string small = Picture("small.jpg", 80, 60, 1);
  std::string wide = Picture("wide.jpg", 100, 76, 2);
  std::string large = Picture("large.jpg", 150, 200, 3);
  std::string turned = Picture("turned.jpg", 160, 120, 4);
  for (int32_t effect = 0; effect <= 17; ++effect) {
    NewProject(120, 160);
    // Four scenes: a fifth would bring the closing credit, which the movie shows after the
    // last scene and the video frames over it.
    AddScene({small.c_str(), 0, 2, 1, 10, 20});         // its own size, top left, moved in
    AddScene({wide.c_str(), effect, 2, 8, -5, -7});     // bottom right
    AddScene({large.c_str(), effect, 2, 0});            // larger than the stage, centred
    AddScene({turned.c_str(), effect, 0, 5, 30, -20});  // cut to the stage, then moved off it
    ExpectSameFrames("effect " + std::to_string(effect));
  }
}

// The slides of both outputs share their stepping, so the comparison above cannot see a
// fault of it: the old picture must start from where it stood and move one step a frame.
TEST_F(SwfDisplayTest, APushedPictureStartsWhereItStoodAndMovesWithItsStage) {
  std::string small = Picture("small.jpg", 80, 60, 1), wide = Picture("wide.jpg", 100, 76, 2);
  const struct {
    int32_t effect;
    int32_t dx, dy;  // one step, pixels
  } cases[] = {{5, 30, 0}, {6, -30, 0}, {7, 0, 40}, {8, 0, -40}};
  for (const auto& c : cases) {
    NewProject(120, 160);
    AddScene({small.c_str(), 0, 2, 1, 10, 20});        // the old picture at (10, 20)
    AddScene({wide.c_str(), c.effect, 2, 8, -5, -7});  // a new one of another size and place
    SwfMovieData movie = Movie();
    ASSERT_EQ(movie.frames.size(), 1u + 4 + 1);
    for (size_t k = 1; k <= 3; ++k) {  // the last transition frame shows the new picture alone
      bool seen = false;
      for (const auto& [depth, placed] : movie.frames[k]) {
        const SwfShape& shape = movie.shapes[placed.character];
        if (shape.fills.empty() || shape.fills[0].bitmap != 1) continue;  // not the old bitmap
        seen = true;
        EXPECT_EQ(placed.matrix.tx, (10 + c.dx * int32_t(k)) * 20) << c.effect << " frame " << k;
        EXPECT_EQ(placed.matrix.ty, (20 + c.dy * int32_t(k)) * 20) << c.effect << " frame " << k;
      }
      EXPECT_TRUE(seen) << c.effect << " frame " << k;
    }
  }
}

// A long show of transitions, and one long transition, stay below the caption's depth.
TEST_F(SwfDisplayTest, LongChainsOfTransitionsKeepBelowTheCaption) {
  NewProject(48, 64);
  std::string a = Picture("a.jpg", 48, 64, 1), b = Picture("b.jpg", 40, 56, 2);
  for (int i = 0; i < 120; ++i) {
    int32_t effect = 1 + i % 17;
    // Scene 60 fades for 150 frames; the others step whole pixels in two frames.
    if (i == 60) effect = 12;
    SceneData& scene = AddScene({i % 2 ? b.c_str() : a.c_str(), effect}, i == 60 ? 150 : 2, 1);
    SetFixedText(scene.text, "s" + std::to_string(i));
  }
  SwfMovieData movie = Movie();
  size_t frame = 0;
  for (int i = 0; i < 120; ++i) {
    const SceneData& scene = project_->Scene(i);
    int transition = scene.effect_ms / 83;
    if (i == 0 && scene.effect >= 9 && scene.effect <= 12) transition = 0;
    for (int t = 0; t < transition; ++t, ++frame) {
      ASSERT_LT(frame, movie.frames.size());
      for (const auto& [depth, placed] : movie.frames[frame]) {
        EXPECT_LT(depth, TEXT_DEPTH) << "scene " << i;
        EXPECT_TRUE(movie.shapes.count(placed.character)) << "scene " << i;
      }
    }
    // The still frame: the new picture alone and the scene's own caption.
    const SwfDisplayList& still = movie.frames[frame++];
    ASSERT_EQ(still.size(), 2u) << "scene " << i;
    ASSERT_TRUE(still.count(TEXT_DEPTH)) << "scene " << i;
    EXPECT_EQ(movie.texts[still.at(TEXT_DEPTH).character].text, "s" + std::to_string(i));
  }
  EXPECT_EQ(frame + 6, movie.frames.size());  // the credit's frames follow

  for (int i = 0; i < project_->scene_count; ++i) project_->Scene(i).text[0] = '\0';
  ExpectSameFrames("120 scenes");
}

TEST_F(SwfDisplayTest, TheCreditShowsBesideTheLastCaption) {
  std::string a = Picture("a.jpg", 120, 160, 1);
  for (int i = 0; i < 5; ++i) AddScene({a.c_str(), i == 0 ? 0 : 1}, 2, 3);
  SetFixedText(project_->Scene(4).text, "おわり");
  SwfMovieData movie = Movie();
  ASSERT_EQ(movie.frames.size(), size_t(3 + 4 * 5 + 6));
  auto textsShown = [&](size_t n) {
    std::vector<std::string> texts;
    for (const auto& [depth, placed] : movie.frames[n]) {
      if (movie.texts.count(placed.character)) texts.push_back(movie.texts[placed.character].text);
    }
    return texts;
  };
  const std::string caption = "おわり";
  for (size_t n = movie.frames.size() - 6; n < movie.frames.size(); ++n) {
    EXPECT_EQ(textsShown(n), (std::vector<std::string>{caption, DEFAULT_CREDIT_ADDRESS})) << n;
  }
  EXPECT_EQ(textsShown(movie.frames.size() - 7), std::vector<std::string>{caption});
}

TEST(SwfReader, ADepthHoldsOneCharacter) {
  CSwfBuilder builder;
  builder.BeginMovie();
  builder.WriteDefineShapeForJPEG(1, 0, {0, 0, 2, 2}, FILL_REPEATING_BITMAP);
  builder.WriteDefineShapeForJPEG(2, 0, {0, 0, 2, 2}, FILL_REPEATING_BITMAP);
  builder.PlaceObject(1, 0, 0, true, false, 1, false, 0, 0, 255);
  builder.PlaceObject(2, 40, 0, true, false, 1, false, 0, 0, 255);  // depth taken: ignored
  builder.ShowFrames(1);
  builder.PlaceObject(2, 40, 0, true, true, 1, false, 0, 0, 255);   // Move replaces it
  builder.ShowFrames(1);
  builder.RemoveObject(1);
  builder.PlaceObject(1, 0, 0, true, false, 2, false, 0, 0, -100);
  builder.ShowFrames(1);
  builder.EndMovie();
  std::vector<uint8_t> bytes(builder.Bytes().begin(), builder.Bytes().end());
  SwfMovieData movie = ReadSwf(bytes);
  EXPECT_TRUE(movie.problems.empty());
  EXPECT_EQ(movie.ignoredPlacements, 1);
  ASSERT_EQ(movie.frames.size(), 3u);
  EXPECT_EQ(movie.frames[0].at(1).character, 1);
  EXPECT_EQ(movie.frames[0].at(1).matrix.tx, 0);
  EXPECT_EQ(movie.frames[1].at(1).character, 2);
  EXPECT_EQ(movie.frames[1].at(1).matrix.tx, 40);
  EXPECT_FALSE(movie.frames[2].count(1));
  EXPECT_EQ(movie.frames[2].at(2).colour.add[3], -100);
}

}  // namespace
