// The local project file (.fwb) as the open command reads it.

#include <memory>

#include "frameweaver/project/ProjectFiles.h"
#include "fuzz/FuzzReaders.h"
#include "fuzz/FuzzScratch.h"

namespace fuzzing {

FuzzOutcome ReadLocalProject(std::span<const uint8_t> input) {
  QuietRun quiet;
  auto project = std::make_unique<ProjectData>();
  bool loaded = LoadLocalProject(WriteScratchInput("project.fwb", input), *project);
  return loaded ? FuzzOutcome::Accepted : FuzzOutcome::Refused;
}

}  // namespace fuzzing
