/*
 * Derives play times by summing the duration and transition of the scenes before an index in 64
 * bits; nothing is cached.
 */
#include "frameweaver/project/SceneTimeline.h"

#include "frameweaver/project/ProjectTables.h"

namespace {

int64_t TransitionMs(const SceneData& scene) { return scene.effect != EFFECT_NONE ? scene.effect_ms : 0; }

}  // namespace

// Two 3000 ms scenes without effects start at 0 and 3000.
int64_t SceneStartMs(const ProjectData& project, int index) {
  int64_t start = 0;
  for (int k = 0; k < index; ++k) {
    const SceneData& scene = project.Scene(k);
    start += scene.duration_ms + TransitionMs(scene);
  }
  return start;
}

int64_t SceneSoundStartMs(const ProjectData& project, int index) {
  return SceneStartMs(project, index) + TransitionMs(project.Scene(index));
}

int64_t TotalDurationMs(const ProjectData& project) {
  return SceneStartMs(project, project.scene_count);
}
