/*
 * Scans the ascending indices once, grouping consecutive ones, and wraps the resulting list in the
 * message.
 */
#include "frameweaver/output/SilentScenes.h"

std::string SilentScenesMessage(const std::vector<int>& scenes) {
  std::string list;
  for (size_t i = 0; i < scenes.size();) {
    size_t last = i;
    while (last + 1 < scenes.size() && scenes[last + 1] == scenes[last] + 1) ++last;
    if (!list.empty()) list += "、";
    if (last - i >= 2) {
      list += std::to_string(scenes[i] + 1) + "～" + std::to_string(scenes[last] + 1);
      i = last + 1;
    } else {
      list += std::to_string(scenes[i] + 1);
      // Advances by one, not past last, so a pair's second scene is still listed: {3, 4} gives
      // "4、5".
      ++i;
    }
  }
  return "シーン" + list + "は音声なしで出力されました。";
}
