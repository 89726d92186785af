// The libFuzzer entry of one target; FW_FUZZ_TARGET names which (set by the build).

#include <algorithm>

#include "fuzz/FuzzReaders.h"

namespace {

fuzzing::FuzzReader TargetReader() {
  auto targets = fuzzing::FuzzTargets();
  auto found = std::find_if(targets.begin(), targets.end(),
                            [](const fuzzing::FuzzTarget& target) { return target.name == FW_FUZZ_TARGET; });
  if (found == targets.end()) fuzzing::FuzzInvariantBroken("the build names no known target");
  return found->read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzzing::FuzzReader READ = TargetReader();
  READ(std::span<const uint8_t>(data, size));
  return 0;
}
