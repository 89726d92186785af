/*
 * Compares the text of a scene's line in the list, built from columns of fixed byte width, and the
 * start times that add up from the durations and transitions of the scenes before it.
 */
#include "frameweaver/project/SceneListLine.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/FixedText.h"
#include "frameweaver/project/SceneTimeline.h"

namespace {

// Width is counted in bytes, with 表 taking two. In the fourth case it fills bytes 10 and 11, so
// the column is exactly full and x is dropped.
TEST(SceneListLine, ColumnsArePaddedByBytesWithoutSplittingCharacters) {
  struct Case {
    std::string text;
    std::string column;
  };
  const Case cases[] = {
      {"abc", "abc         "},
      {"abcdefghijklmnop", "abcdefghijkl"},
      {"abcdefghijk表", "abcdefghijk表"},  // 表 starts at byte 11: the column takes 13 bytes
      {"abcdefghij表x", "abcdefghij表"},
      {"", "            "},
  };
  for (const Case& c : cases) EXPECT_EQ(PadColumn(c.text, 12), c.column) << c.text;
}

TEST(SceneListLine, ShowsDurationNamePictureEffectAndSound) {
  SceneData scene;
  SetSceneDefaults(scene);
  // Only the folder and the last extension are removed, so photo.v2.jpg shows as photo.v2.
  SetFixedText(scene.image_file, "C:\\pics\\photo.v2.jpg");
  EXPECT_EQ(SceneListLine(scene),
            "[1000  ﾐﾘ秒] 名称未設定   photo.v2     (分割して４隅へ消える 500ﾐﾘ秒)     サウンドなし");

  scene.effect = 0;
  scene.duration_ms = 30000;
  SetFixedText(scene.image_file, "");
  SetFixedText(scene.sound_file, "/snd/bell");
  EXPECT_EQ(SceneListLine(scene),
            "[30000 ﾐﾘ秒] 名称未設定   イメージなし (切り替え効果無し 500ﾐﾘ秒)         bell        ");

  // The longest label with the longest time is shown whole.
  scene.effect = 1;
  scene.effect_ms = 30000;
  EXPECT_NE(SceneListLine(scene).find("(左から右へ覆いかぶさる 30000ﾐﾘ秒) bell"), std::string::npos);
}

// The scenes last 1000, 1000 + 500 and 1000 + 500 ms, which gives the total of 4000. A scene's
// sound waits for its own transition: scene 1 starts at 1000 and its sound at 1500.
TEST(SceneTimeline, ATransitionAddsItsTimeOnlyWhenThereIsAnEffect) {
  auto project = std::make_unique<ProjectData>();
  project->scene_count = 3;
  const int32_t effects[] = {0, 5, 12};
  for (int i = 0; i < 3; ++i) {
    SetSceneDefaults(project->Scene(i));
    project->Scene(i).effect = effects[i];
    project->Scene(i).duration_ms = 1000;
    project->Scene(i).effect_ms = 500;
  }
  EXPECT_EQ(SceneStartMs(*project, 0), 0);
  EXPECT_EQ(SceneStartMs(*project, 1), 1000);       // effect 0 adds its duration only
  EXPECT_EQ(SceneStartMs(*project, 2), 2500);       // effect 5 adds 1000 + 500
  EXPECT_EQ(SceneSoundStartMs(*project, 0), 0);
  EXPECT_EQ(SceneSoundStartMs(*project, 1), 1500);  // after the transition
  EXPECT_EQ(TotalDurationMs(*project), 4000);
}

}  // namespace
