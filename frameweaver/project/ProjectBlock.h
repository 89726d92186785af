#pragma once
// The project block: the whole content of a .fwb file and the head of a .fwx file.
//   0 stage_height, 4 stage_width, 8 scene_count n, 12 portrait, 16 server_convertible,
//   20 carrier, 24 reserved (28 zero bytes), 52 n SceneData records, 52 + 880n bg_color.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "frameweaver/project/ProjectData.h"

constexpr size_t PROJECT_BLOCK_HEAD = 52;

constexpr size_t ProjectBlockSize(int sceneCount) {
  return PROJECT_BLOCK_HEAD + sizeof(SceneData) * static_cast<size_t>(sceneCount) + 4;
}

// The block of the project's first scene_count scenes.
std::vector<uint8_t> BuildProjectBlock(const ProjectData& project);

// The same with every scene record given by the caller (for the packed file's bare names).
std::vector<uint8_t> BuildProjectBlock(const ProjectData& project, std::span<const SceneData> scenes);

// Reads and checks a block: its size must be 56 + 880 n for the n it states, n at most 256,
// every text field terminated, every code inside its table and the stage size sensible.
// On success the stage, flags, colour and the first n records are in out; otherwise problem
// says what is wrong and out is untouched.
bool ParseProjectBlock(std::span<const uint8_t> block, ProjectData& out, std::string& problem);

// Copies what a loaded project brings (stage, flags, colour, the first n records) into the
// current one; the records beyond n keep what they held.
void AdoptLoadedProject(ProjectData& project, const ProjectData& loaded);
