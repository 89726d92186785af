// The show's frames streamed from worker threads straight into the AVI, against the frame
// files packed by the file-based writer: byte for byte the same file, for every effect,
// captions, the credit and pictureless scenes, whatever the number of workers.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "common/FixedText.h"
#include "frameweaver/output/AviFrameWriter.h"
#include "frameweaver/output/SceneFrameRenderer.h"
#include "frameweaver/output/SceneFrameStream.h"
#include "platform/image/ImageCodec.h"
#include "platform/ui/RecordingUi.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::TempFolder;

constexpr int32_t WIDTH = 96;
constexpr int32_t HEIGHT = 64;

class FrameStreamTest : public ::testing::Test {
 protected:
  // Every effect code and an unknown one, pictures of several sizes and fit modes, captions
  // in both kinds of characters, scenes without a picture between transitions, a scene too
  // short for a frame; more than four scenes, so the last one carries the credit.
  void SetUp() override {
    project_->stage_width = WIDTH;
    project_->stage_height = HEIGHT;
    project_->bg_color = 0x204060;
    const int sizes[][2] = {{96, 64}, {60, 90}, {130, 40}};
    for (int i = 0; i < 3; ++i) {
      int w = sizes[i][0], h = sizes[i][1];
      std::vector<uint32_t> pixels(static_cast<size_t>(w * h));
      for (int p = 0; p < w * h; ++p) pixels[static_cast<size_t>(p)] = static_cast<uint32_t>(p * 2654435761u) & 0xFFFFFF;
      dir_.Write("p" + std::to_string(i) + ".jpg", platform::EncodeJpeg(pixels, w, h, 90).value());
    }
    for (int32_t effect = 0; effect <= 18; ++effect) {
      AddScene(effect % 3, effect, effect % 4 == 2 ? "字幕 A1" : "");
      if (effect % 6 == 5) AddScene(-1, 0, "絵なし");
    }
    project_->Scene(3).duration_ms = 40;  // no still frame
  }

  void AddScene(int picture, int32_t effect, const std::string& text) {
    SceneData& scene = project_->Scene(project_->scene_count++);
    SetSceneDefaults(scene);
    if (picture >= 0) SetFixedText(scene.image_file, dir_.File("p" + std::to_string(picture) + ".jpg"));
    SetFixedText(scene.text, text);
    scene.effect = effect;
    scene.duration_ms = 249;
    scene.effect_ms = 249;
    scene.fit_mode = effect % 3;
    scene.base_point = effect % 9;
  }

  FrameRenderRequest Request(bool turn, int workers = 0) {
    FrameRenderRequest request;
    request.basePath = dir_.File("frames/seq_bmp.bmp");
    request.turn = turn;
    request.creditAddress = "http://example.jp/";
    request.workers = workers;
    return request;
  }

  // The file-based way: frame files, then packed.
  std::vector<uint8_t> PackedFromFiles(bool turn) {
    dir_.Write("frames/.keep", {});
    FrameRenderRequest request = Request(turn);
    int frames = RenderSceneFrames(*project_, request);
    EXPECT_EQ(WriteFramesToAvi(dir_.File("files.avi"), FramePrefixOf(request.basePath), 12, frames), 1);
    return dir_.Read("files.avi");
  }

  platform::RecordingUi ui_;
  platform::ScopedUi scope_{ui_};
  TempFolder dir_;
  std::unique_ptr<ProjectData> project_ = std::make_unique<ProjectData>();
};

TEST_F(FrameStreamTest, StreamedAviIsTheFileBasedAviByteForByte) {
  for (bool turn : {false, true}) {
    std::vector<uint8_t> expected = PackedFromFiles(turn);
    ASSERT_GT(expected.size(), 50u * WIDTH * HEIGHT * 3);
    for (int workers : {1, 2, 3, 4}) {
      ui_.titles.clear();
      auto frames = RenderFramesToAvi(*project_, Request(turn, workers), dir_.File("streamed.avi"), 12);
      ASSERT_TRUE(frames.has_value());
      EXPECT_TRUE(dir_.Read("streamed.avi") == expected) << "turn " << turn << ", workers " << workers;
      // Progress goes scene by scene in show order, from the taking thread.
      ASSERT_EQ(ui_.titles.size(), static_cast<size_t>(project_->scene_count));
      EXPECT_EQ(ui_.titles.back(), "画像変換中 シーン" + std::to_string(project_->scene_count - 1));
    }
  }
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(FrameStreamTest, ARefusingSinkOrACancelStopsEveryWorkerAtOnce) {
  std::atomic<bool> cancel{false};
  for (int stopAt : {0, 1, 7, 40}) {
    FrameRenderRequest request = Request(false, MAX_RENDER_WORKERS);
    int offered = 0;
    int taken = StreamSceneFrames(*project_, request, [&](const FrameBuffer&) { return offered++ < stopAt; });
    EXPECT_EQ(taken, stopAt);
    EXPECT_EQ(offered, stopAt + 1);

    request.cancel = &cancel;
    cancel.store(false);
    offered = 0;
    taken = StreamSceneFrames(*project_, request, [&](const FrameBuffer&) {
      if (++offered == stopAt + 1) cancel.store(true);
      return true;
    });
    EXPECT_EQ(taken, stopAt + 1);
  }
}

TEST_F(FrameStreamTest, AShowWithoutFramesOrAnUnwritableFileLeavesNoAvi) {
  for (int i = 0; i < project_->scene_count; ++i) {
    project_->Scene(i).duration_ms = 0;
    project_->Scene(i).image_file[0] = '\0';
  }
  EXPECT_EQ(RenderFramesToAvi(*project_, Request(false), dir_.File("none.avi"), 12), 0);
  EXPECT_FALSE(dir_.Has("none.avi"));
  EXPECT_FALSE(RenderFramesToAvi(*project_, Request(false), dir_.File("no/such/folder/x.avi"), 12).has_value());
}

}  // namespace
