/*
 * Gives a new scene its starting values over a zeroed record, so the unset files, caption and
 * offsets are empty or 0.
 */
#include "frameweaver/project/SceneData.h"

#include <cstring>

#include "common/FixedText.h"

void SetSceneDefaults(SceneData& scene) {
  std::memset(&scene, 0, sizeof scene);
  SetFixedText(scene.name, "名称未設定");
  scene.duration_ms = 1000;
  scene.effect = 9;
  scene.effect_ms = 500;
  scene.text_color = 255;  // red
  scene.base_point = 0;    // 中央
  scene.fit_mode = 2;      // 無調整
}
