#include "frameweaver/project/SceneListLine.h"

#include <algorithm>

#include "common/FixedText.h"
#include "common/PathUtil.h"
#include "frameweaver/project/ProjectTables.h"
#include "platform/text/Cp932.h"

namespace {

// The file name without folder and extension, or the placeholder when there is no file.
std::string FileTitleOr(const std::string& path, const char* none) {
  return path.empty() ? none : StripExtension(FileNameOf(path));
}

std::string EffectText(const char* label, int32_t effectMs) {
  return std::string("(") + label + " " + std::to_string(effectMs) + "ﾐﾘ秒)";
}

// The effect column is as wide as the longest label with the longest time, so no effect or
// time is ever cut.
size_t EffectColumnWidth() {
  static const size_t width = [] {
    size_t widest = 0;
    for (const TransitionEffect& effect : TransitionEffects()) {
      widest = std::max(widest, EffectText(effect.label, MAX_DURATION_MS).size());
    }
    return widest;
  }();
  return width;
}

}  // namespace

std::string PadColumn(std::string_view text, size_t width) {
  std::string column;
  size_t i = 0;
  while (i < text.size() && column.size() < width) {
    bool doubleByte = platform::IsCp932LeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size();
    size_t length = doubleByte ? 2 : 1;
    column.append(text.substr(i, length));
    i += length;
  }
  if (column.size() < width) column.append(width - column.size(), ' ');
  return column;
}

std::string SceneListLine(const SceneData& scene) {
  std::string duration = PadColumn(std::to_string(scene.duration_ms), 6);
  std::string name = PadColumn(FixedText(scene.name), 12);
  std::string image = PadColumn(FileTitleOr(FixedText(scene.image_file), "イメージなし"), 12);
  std::string effect = PadColumn(EffectText(EffectLabel(scene.effect), scene.effect_ms), EffectColumnWidth());
  std::string sound = PadColumn(FileTitleOr(FixedText(scene.sound_file), "サウンドなし"), 12);
  return "[" + duration + "ﾐﾘ秒] " + name + " " + image + " " + effect + " " + sound;
}
