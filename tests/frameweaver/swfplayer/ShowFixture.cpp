/*
 * Draws small patterned pictures, collects them as scenes of one project, and turns that project
 * into a movie file and into numbered frame files, so that a player's picture can be measured
 * against a frame. Scenes and captions go in first; BuildMovie and RenderFrames then read the same
 * project, and Frame loads what RenderFrames wrote. Everything is written to the fixture's
 * temporary folder.
 */
#include "tests/frameweaver/swfplayer/ShowFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "common/FixedText.h"
#include "frameweaver/output/FrameFiles.h"
#include "frameweaver/output/SceneFrameRenderer.h"
#include "frameweaver/project/FrameweaverSettings.h"
#include "frameweaver/swf/SwfMovie.h"
#include "platform/image/ImageCodec.h"

namespace swfplayer_test {

ShowFixture::ShowFixture() {
  project_->stage_width = STAGE_W;
  project_->stage_height = STAGE_H;
  project_->bg_color = 0x402010;
}

std::string ShowFixture::Picture(uint32_t seed) {
  std::vector<uint32_t> pixels;
  for (int32_t y = 0; y < STAGE_H; ++y) {
    for (int32_t x = 0; x < STAGE_W; ++x) {
      uint32_t red = static_cast<uint32_t>(x * 255 / (STAGE_W - 1));
      uint32_t green = static_cast<uint32_t>(y * 255 / (STAGE_H - 1));
      // Cells are 20 pixels wide and high. With seed 1 the cell at (20, 20) gives 1 + 1 + 1 = 3,
      // so it is a block with blue 40 + 53 = 93, while the cell at (0, 0) gives 1 and gets blue
      // 29.
      bool block = ((x / 20 + y / 20 + static_cast<int32_t>(seed)) % 3) == 0;
      uint32_t blue = block ? 40 + seed * 53 % 200 : seed * 29 % 120;
      pixels.push_back(blue << 16 | (block ? 255 - green : green) << 8 | red);
    }
  }
  std::string name = "pic" + std::to_string(seed) + ".jpg";
  folder_.Write(name, platform::EncodeJpeg(pixels, STAGE_W, STAGE_H, 95).value());
  return folder_.File(name);
}

SceneData& ShowFixture::AddScene(uint32_t seed, int32_t effect, int32_t effectMs, int32_t durationMs) {
  SceneData& scene = project_->Scene(project_->scene_count++);
  // Defaults go in first so that they cannot overwrite the values set below.
  SetSceneDefaults(scene);
  SetFixedText(scene.image_file, Picture(seed));
  SetFixedText(scene.text, "");
  scene.effect = effect;
  scene.effect_ms = effectMs;
  scene.duration_ms = durationMs;
  scene.fit_mode = 2;
  scene.base_point = 0;
  return scene;
}

void ShowFixture::SetCaption(int32_t scene, const char* text, int32_t x, int32_t y, uint32_t colour) {
  SceneData& data = project_->Scene(scene);
  SetFixedText(data.text, text);
  data.text_x = x;
  data.text_y = y;
  data.text_color = colour;
}

std::string ShowFixture::BuildMovie() {
  FrameweaverSettings settings = DefaultFrameweaverSettings();
  SwfMovieOptions options;
  options.creditAddress = CREDIT;
  std::string path = folder_.File("show.swf");
  EXPECT_TRUE(BuildSwfMovie(*project_, path, false, folder_.Path(), settings, options));
  return path;
}

int ShowFixture::RenderFrames() {
  FrameRenderRequest request;
  request.basePath = folder_.File("frames/seq_bmp.bmp");
  request.creditAddress = CREDIT;
  // Puts a file into the frames folder so that it exists before the renderer writes there.
  folder_.Write("frames/.keep", {});
  return RenderSceneFrames(*project_, request);
}

RasterImage ShowFixture::Frame(int n) const {
  RasterImage image;
  EXPECT_TRUE(image.LoadBmp(FrameFilePath(folder_.File("frames/seq_bmp_"), n)));
  return image;
}

// The player picture must hold at least width * height pixels, row by row from y = 0. Right and
// bottom mask edges are exclusive, and the top byte of a pixel is ignored. One pixel off by 30 in
// red alone gives 30 / 3 = 10; with nothing left to compare the result is 0.
double MeanDifference(const std::vector<uint32_t>& player, const RasterImage& frame,
                      const std::vector<PixelRect>& masks) {
  int64_t sum = 0, count = 0;
  for (int32_t y = 0; y < frame.height; ++y) {
    for (int32_t x = 0; x < frame.width; ++x) {
      bool masked = false;
      for (const PixelRect& r : masks) masked = masked || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
      if (masked) continue;
      uint32_t a = player[static_cast<size_t>(y * frame.width + x)], b = frame.GetPixel(x, y);
      for (int shift = 0; shift < 24; shift += 8) {
        sum += std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF));
      }
      count += 3;
    }
  }
  return count == 0 ? 0 : static_cast<double>(sum) / static_cast<double>(count);
}

}  // namespace swfplayer_test
