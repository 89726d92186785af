#pragma once
// One scene of a slide show. The layout is also the layout of the project files, so every
// field keeps its exact width and order (880 bytes, little-endian, no gaps).

#include <cstddef>
#include <cstdint>

constexpr int MAX_SCENES = 256;
constexpr int MAX_DURATION_MS = 30000;
// How far a picture or caption may sit from its base point, in stage pixels: far beyond any
// stage, and small enough that positions in twips (x 20) and the sums of the transitions stay
// inside 32 bits.
constexpr int32_t MAX_SCENE_OFFSET = 100000;

inline int32_t LimitedSceneOffset(int32_t pixels) {
  return pixels < -MAX_SCENE_OFFSET ? -MAX_SCENE_OFFSET : pixels > MAX_SCENE_OFFSET ? MAX_SCENE_OFFSET : pixels;
}

struct SceneData {
  char name[64];             // shown in the scene list
  int32_t duration_ms;       // time on the stage after the transition, at most 30000
  char image_file[260];      // full path of the picture; empty = none
  char sound_file[260];      // full path of the MP3 sound; empty = none
  int32_t effect;            // transition effect code 0..17
  int32_t effect_ms;         // length of the transition, at most 30000
  int32_t image_x;           // picture offset from its base point, stage pixels
  int32_t image_y;
  char text[256];            // caption; empty = none
  int32_t text_x;            // caption position, stage pixels
  int32_t text_y;
  uint32_t text_color;       // COLORREF 0x00BBGGRR
  int32_t base_point;        // base-point code 0..8
  int32_t fit_mode;          // fit code 0..2
};

static_assert(sizeof(SceneData) == 880, "SceneData is a file record of 880 bytes");
static_assert(offsetof(SceneData, effect) == 588);
static_assert(offsetof(SceneData, text) == 604);
static_assert(offsetof(SceneData, fit_mode) == 876);

// The record of a new scene: "名称未設定", 1000 ms, effect 9 for 500 ms, red caption,
// centre base point, picture at its own size.
void SetSceneDefaults(SceneData& scene);
