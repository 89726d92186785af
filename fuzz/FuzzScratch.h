#pragma once
// Where the readers that take a path find their input: a scratch folder of this process in
// the system's temporary folder, removed when the process ends. Each run writes its input
// over the last one and starts with an empty unpack folder, so nothing piles up.

#include <cstdint>
#include <span>
#include <string>

#include "platform/ui/RecordingUi.h"

namespace fuzzing {

// The path (plain ASCII, so the same for the file system and the programs) of a file in the
// scratch folder holding exactly these bytes.
std::string WriteScratchInput(std::string_view name, std::span<const uint8_t> bytes);

// A folder in the scratch folder, emptied (or made) first.
std::string EmptyScratchFolder(std::string_view name);

// Messages of the readers are recorded and dropped with the run, not printed.
class QuietRun {
 public:
  QuietRun() : scope_(ui_) {}

 private:
  platform::RecordingUi ui_;
  platform::ScopedUi scope_;
};

}  // namespace fuzzing
