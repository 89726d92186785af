// The packed project file (.fwx): its project part and archive, unpacked into a folder that
// starts empty on every run.

#include <memory>

#include "frameweaver/project/ProjectFiles.h"
#include "fuzz/FuzzReaders.h"
#include "fuzz/FuzzScratch.h"

namespace fuzzing {

FuzzOutcome UnpackPackedProject(std::span<const uint8_t> input) {
  QuietRun quiet;
  std::string path = WriteScratchInput("project.fwx", input);
  auto project = std::make_unique<ProjectData>();
  bool unpacked = UnpackProject(path, EmptyScratchFolder("unpacked"), *project);
  EmptyScratchFolder("unpacked");
  return unpacked ? FuzzOutcome::Accepted : FuzzOutcome::Refused;
}

}  // namespace fuzzing
