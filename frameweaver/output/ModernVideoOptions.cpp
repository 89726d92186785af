/*
 * Holds the default quality and speed settings for both video kinds and checks or translates
 * preset names. Two parallel tables link each preset to its libvpx speed by position. In the
 * choices by kind, everything other than OUTPUT_WEBM gets the MP4 values.
 */
#include "frameweaver/output/ModernVideoOptions.h"

#include <algorithm>

#include "frameweaver/project/OutputKind.h"

namespace {

constexpr const char* PRESETS[] = {"ultrafast", "superfast", "veryfast", "faster", "fast",
                                   "medium",    "slow",      "slower",   "veryslow", "placebo"};
// libvpx's good deadline is no faster past cpu-used 5.
constexpr int VPX_CPU_USED[] = {5, 5, 5, 5, 4, 3, 2, 1, 0, 0};
// A preset added to one table alone would shift or overrun the lookup by position.
static_assert(std::size(PRESETS) == std::size(VPX_CPU_USED));

constexpr int MP4_CRF = 20;
constexpr int WEBM_CRF = 32;
// Chosen by bench/modern.sh: see its notes in bench/README.md.
constexpr const char* MP4_PRESET = "veryfast";
constexpr const char* WEBM_PRESET = "faster";

}  // namespace

ModernVideoOptions DefaultModernVideoOptions(int32_t kind) {
  return kind == OUTPUT_WEBM ? ModernVideoOptions{WEBM_CRF, WEBM_PRESET} : ModernVideoOptions{MP4_CRF, MP4_PRESET};
}

CrfRange ModernCrfRange(int32_t kind) { return kind == OUTPUT_WEBM ? CrfRange{0, 63} : CrfRange{0, 51}; }

std::span<const char* const> ModernVideoPresets() { return PRESETS; }

bool IsModernVideoPreset(const std::string& name) {
  return std::find(std::begin(PRESETS), std::end(PRESETS), name) != std::end(PRESETS);
}

// The name's position picks the speed: "fast" is at 4 and gives 4, "slow" is at 6 and gives 2.
int VpxCpuUsedOf(const std::string& preset) {
  auto at = std::find(std::begin(PRESETS), std::end(PRESETS), preset);
  return at == std::end(PRESETS) ? 0 : VPX_CPU_USED[at - std::begin(PRESETS)];
}

ModernVideoOptions ModernVideoOptionsFor(int32_t kind, std::optional<int> crf,
                                         const std::optional<std::string>& preset) {
  ModernVideoOptions options = DefaultModernVideoOptions(kind);
  // Choices are taken as they are; ModernCrfRange and IsModernVideoPreset serve for checking them.
  if (crf) options.crf = *crf;
  if (preset) options.preset = *preset;
  return options;
}
