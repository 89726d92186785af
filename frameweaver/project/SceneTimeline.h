#pragma once
// When each scene plays. A scene with a transition first plays it for effect_ms, then stays
// for duration_ms; its sound starts after the transition.

#include <cstdint>

#include "frameweaver/project/ProjectData.h"

// Start of scene index (0..scene_count), ms; index scene_count gives the whole length.
int64_t SceneStartMs(const ProjectData& project, int index);
int64_t SceneSoundStartMs(const ProjectData& project, int index);
int64_t TotalDurationMs(const ProjectData& project);
