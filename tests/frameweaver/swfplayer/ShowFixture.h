#pragma once
// A show built both ways, as the preview movie (BuildSwfMovie) and as the AVI path's frames
// (RenderSceneFrames), from pictures the fixture draws, for comparing the player with the
// frame renderer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frameweaver/project/ProjectData.h"
#include "frameweaver/picture/RasterImage.h"
#include "tests/support/TempFolder.h"

namespace swfplayer_test {

// 180 x 120: the steps of 3-frame transitions, W / 3 and H / 3, are whole pixels both in
// twips (the movie) and in pixels (the frames); otherwise the movie's slides stand up to a
// pixel off the frames' by design.
constexpr int32_t STAGE_W = 180;
constexpr int32_t STAGE_H = 120;
constexpr const char* CREDIT = "http://example.jp/";

class ShowFixture {
 public:
  ShowFixture();

  // A stage-sized JPEG (quality 95) of a pattern of its own: gradients, and blocks that
  // differ with the seed, so that a picture drawn in the wrong place shows.
  std::string Picture(uint32_t seed);
  SceneData& AddScene(uint32_t seed, int32_t effect, int32_t effectMs, int32_t durationMs);
  // Gives a scene added before a caption at (x, y) in a COLORREF colour.
  void SetCaption(int32_t scene, const char* text, int32_t x, int32_t y, uint32_t colour);

  // Writes show.swf and the frame files; the movie's path.
  std::string BuildMovie();
  int RenderFrames();
  RasterImage Frame(int n) const;

  ProjectData& Project() { return *project_; }
  const ProjectData& Project() const { return *project_; }
  testing_support::TempFolder& Folder() { return folder_; }

 private:
  testing_support::TempFolder folder_;
  std::unique_ptr<ProjectData> project_ = std::make_unique<ProjectData>();
};

// Mean absolute difference per channel between a player picture and a raster frame over
// the pixels outside the masked rectangles.
double MeanDifference(const std::vector<uint32_t>& player, const RasterImage& frame,
                      const std::vector<PixelRect>& masks = {});

}  // namespace swfplayer_test
