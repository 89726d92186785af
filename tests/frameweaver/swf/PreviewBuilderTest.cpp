// The preview builder across rebuilds: pictures are prepared again only when their file or
// what shapes them changed, a rebuilt movie is the movie a fresh build makes, and a burst of
// requests ends on the latest one. Preparations are counted through the builder's picture
// maker.

#include "frameweaver/swf/PreviewBuilder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "common/FixedText.h"
#include "frameweaver/picture/PicturePreparation.h"
#include "frameweaver/swf/SwfMovie.h"
#include "platform/ui/RecordingUi.h"
#include "tests/frameweaver/swf/SwfTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::TempFolder;

class PreviewBuilderTest : public ::testing::Test {
 protected:
  // All three pictures are made with the same size and seed. The first build still expects two
  // preparations for a.jpg and b.jpg, so kept pictures must be told apart by their file.
  PreviewBuilderTest() {
    project_.stage_width = 240;
    project_.stage_height = 320;
    project_.bg_color = 0x102030;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) Picture(name, 0);
  }

  void Picture(const std::string& name, uint32_t seed) { dir_.Write(name, swf_test::TestJpeg(320, 240, seed)); }

  void AddScene(const std::string& picture) {
    swf_test::AddScene(project_, dir_.File(picture), 12, 500, 1000);
    project_.Scene(project_.scene_count - 1).fit_mode = 0;
  }

  // Sends the project as the next request.
  void Request() {
    auto request = std::make_unique<PreviewRequest>();
    request->project = project_;
    request->outputPath = dir_.File("tmp.swf");
    request->programFolder = dir_.Path();
    // Generations count up from 1, and BuiltLatest compares the number reported back with the last
    // one given out here.
    request->generation = ++requested_;
    builder_.Request(std::move(request));
  }

  // Waits for the builder to finish the newest request.
  bool BuiltLatest() {
    // Waits at most 2000 * 10 ms, about 20 seconds. Being idle is not enough by itself: the newest
    // generation must also have been reported.
    for (int i = 0; i < 2000 && (builder_.Busy() || finished_.load() < requested_); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return finished_.load() == requested_ && ok_.load();
  }

  // The movie a build without kept pictures makes of the current project.
  std::vector<uint8_t> FreshMovie() {
    FrameweaverSettings settings{};
    // Goes straight to BuildSwfMovie and writes to a separate file, so neither the builder's kept
    // pictures nor tmp.swf are touched.
    EXPECT_TRUE(BuildSwfMovie(project_, dir_.File("fresh.swf"), false, dir_.Path(), settings));
    return dir_.Read("fresh.swf");
  }

  platform::RecordingUi ui_;
  platform::ScopedUi scope_{ui_};
  TempFolder dir_;
  ProjectData project_;
  std::atomic<int> made_{0};
  std::atomic<uint64_t> finished_{0};
  std::atomic<bool> ok_{false};
  uint64_t requested_ = 0;
  // Declared last so that it is destroyed first: both callbacks use the members above, which must
  // exist for as long as the builder might call them.
  PreviewBuilder builder_{[this](uint64_t generation, bool ok, std::vector<int32_t>) {
                            // ok_ is set before finished_, so whoever sees the new generation also
                            // sees the result that belongs to it.
                            ok_ = ok;
                            finished_ = generation;
                          },
                          [this](const std::string& picture, const PictureFit& fit) {
                            // Counts the call and then does the real work, so the movies hold
                            // properly prepared pictures.
                            ++made_;
                            return MakeStagePicture(picture, fit);
                          }};
};

TEST_F(PreviewBuilderTest, RebuildPreparesOnlyPicturesWhoseFileOrShapingChanged) {
  struct Step {
    const char* edit;
    std::function<void()> apply;
    int prepared;
  };
  auto scene = [this](int index) -> SceneData& { return project_.Scene(index); };
  // The steps run in order and each edits the project left by the one before. By the background
  // step the scenes use a.jpg, b.jpg and c.jpg, so all 3 are prepared again. Returning to 240 x
  // 320 costs nothing, because the pictures made for that stage earlier are still kept.
  const Step steps[] = {
      {"first build, one picture twice", [&] { AddScene("a.jpg"); AddScene("b.jpg"); AddScene("a.jpg"); }, 2},
      {"caption", [&] { SetFixedText(scene(0).text, "HELLO"); }, 0},
      {"duration, effect and position", [&] { scene(1).duration_ms = 2000; scene(1).effect = 3; scene(2).image_x = 40; scene(2).base_point = 8; }, 0},
      {"fit of one scene", [&] { scene(1).fit_mode = 1; }, 1},
      {"picture of one scene", [&] { SetFixedText(scene(2).image_file, dir_.File("c.jpg")); }, 1},
      {"picture file rewritten", [&] { Picture("a.jpg", 7); }, 1},
      {"background colour", [&] { project_.bg_color = 0xFFFFFF; }, 3},
      {"stage size", [&] { project_.stage_width = 320; project_.stage_height = 240; }, 3},
      {"back to an earlier stage", [&] { project_.stage_width = 240; project_.stage_height = 320; }, 0},
  };
  for (const Step& step : steps) {
    // made_ runs on through the whole test, so each step is judged by the difference.
    int before = made_;
    step.apply();
    Request();
    ASSERT_TRUE(BuiltLatest()) << step.edit;
    EXPECT_EQ(made_ - before, step.prepared) << step.edit;
    // The count alone would accept a stale picture; comparing the whole movie with a fresh build
    // does not.
    EXPECT_EQ(dir_.Read("tmp.swf"), FreshMovie()) << step.edit;
  }
  EXPECT_TRUE(ui_.MessageTexts().empty());
}

TEST_F(PreviewBuilderTest, BurstOfRequestsEndsOnTheLatestProject) {
  AddScene("a.jpg");
  AddScene("b.jpg");
  // The requests are sent without waiting. The last two leave caption 18 on the first scene and
  // caption 19 on the second, and the finished movie must show both.
  for (int i = 0; i < 20; ++i) {
    SetFixedText(project_.Scene(i % 2).text, "caption " + std::to_string(i));
    Request();
  }
  ASSERT_TRUE(BuiltLatest());
  EXPECT_EQ(dir_.Read("tmp.swf"), FreshMovie());
  EXPECT_FALSE(dir_.Has("tmp.swf.part"));
}

}  // namespace
