#pragma once
// The trade-off between size, picture quality and speed of the MP4 (H.264) and WebM (VP9)
// outputs: a constant rate factor (lower: better pictures, larger file) and a speed preset.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

struct ModernVideoOptions {
  int crf = 0;
  std::string preset;  // one of ModernVideoPresets()
};

// The kind's defaults: MP4 CRF 20, WebM CRF 32, each with the preset the speed comparison
// chose. kind is OUTPUT_MP4 or OUTPUT_WEBM.
ModernVideoOptions DefaultModernVideoOptions(int32_t kind);

struct CrfRange {
  int lowest;
  int highest;
};
// H.264: 0 to 51; VP9: 0 to 63.
CrfRange ModernCrfRange(int32_t kind);

// x264's preset names from the fastest to the slowest. For WebM the same names set libvpx's
// cpu-used of the good deadline: 5 for ultrafast to faster, then 4 (fast) down to 0 (veryslow
// and placebo).
std::span<const char* const> ModernVideoPresets();
bool IsModernVideoPreset(const std::string& name);
// libvpx's cpu-used for a preset name; 0 for a name of no preset.
int VpxCpuUsedOf(const std::string& preset);

// The defaults with the given choices over them.
ModernVideoOptions ModernVideoOptionsFor(int32_t kind, std::optional<int> crf,
                                         const std::optional<std::string>& preset);
