/*
 * Compares whole project blocks rather than tracking edits, so changing a value back makes the
 * show saved again.
 */
#include "frameweaver/project/ShowSaveState.h"

#include "frameweaver/project/ProjectBlock.h"

void ShowSaveState::MarkSaved(const ProjectData& project) { saved_ = BuildProjectBlock(project); }

bool ShowSaveState::HasUnsavedChanges(const ProjectData& project) const {
  if (project.scene_count == 0) return false;
  return !saved_ || BuildProjectBlock(project) != *saved_;
}
