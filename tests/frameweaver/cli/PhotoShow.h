#pragma once
// The shows of the photo tests: one still scene, one frame long, per picture of a folder,
// saved as "show.fwb" there; and frameweaver-cli run on them.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frameweaver/project/ProjectFiles.h"
#include "tests/frameweaver/swf/SwfTestSupport.h"
#include "tests/platform/image/ExternalTool.h"
#include "tests/support/TempFolder.h"

namespace photo_show {

// Both photo tests show their pictures on a phone's portrait stage.
inline constexpr int32_t STAGE_W = 240, STAGE_H = 320;

struct Stage {
  int32_t width;
  int32_t height;
  uint32_t background;
};

inline void SaveShow(const testing_support::TempFolder& dir, const std::vector<std::string>& pictures,
                     const Stage& stage, int32_t fitMode) {
  auto project = std::make_unique<ProjectData>();
  project->stage_width = stage.width;
  project->stage_height = stage.height;
  project->bg_color = stage.background;
  for (const std::string& name : pictures) {
    swf_test::AddScene(*project, dir.File(name), 0, 0, 83);
    project->Scene(project->scene_count - 1).fit_mode = fitMode;
  }
  ASSERT_TRUE(SaveLocalProject(dir.File("show.fwb"), *project));
}

// frameweaver-cli with these arguments; its exit code.
inline int Cli(const std::vector<std::string>& words) {
  std::vector<std::string> argv = {FRAMEWEAVER_CLI};
  argv.insert(argv.end(), words.begin(), words.end());
  return testing_support::RunTool(argv);
}

}  // namespace photo_show
