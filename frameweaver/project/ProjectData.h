#pragma once
// The slide-show project: the stage and the scene list. The scene array always has room for
// MAX_SCENES records; only the first scene_count are in use, the rest keep what they held.

#include <cstdint>
#include <vector>

#include "frameweaver/project/SceneData.h"

struct ProjectData {
  int32_t stage_height = 600;
  int32_t stage_width = 800;
  std::vector<SceneData> scenes = std::vector<SceneData>(MAX_SCENES, SceneData{});
  int32_t scene_count = 0;
  uint32_t bg_color = 0;           // COLORREF
  int32_t portrait = 0;            // 1 = the stage is a portrait phone screen
  int32_t server_convertible = 0;  // 1 = the conversion server takes this stage size
  int32_t carrier = 0;             // target kind code (carrier table)

  SceneData& Scene(int index) { return scenes.at(static_cast<size_t>(index)); }
  const SceneData& Scene(int index) const { return scenes.at(static_cast<size_t>(index)); }
};
