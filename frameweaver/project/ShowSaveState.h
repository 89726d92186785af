#pragma once
// Whether the show has changes the user has not saved, judged by the project file it would
// make against the show as the user last saved or opened it. The work project kept at exit is
// not the user's save: a show restored from it counts as unsaved until it is saved or opened.
// A show without scenes has nothing to lose.

#include <cstdint>
#include <optional>
#include <vector>

#include "frameweaver/project/ProjectData.h"

class ShowSaveState {
 public:
  // The show as the user saved or opened it.
  void MarkSaved(const ProjectData& project);
  bool HasUnsavedChanges(const ProjectData& project) const;

 private:
  std::optional<std::vector<uint8_t>> saved_;
};

constexpr const char* UNSAVED_SHOW_QUESTION = "スライドショーは保存されていません。保存しますか？";
