/*
 * Edits the project's scene records in place, where scene_count marks the used front part. Edits
 * that may need a new scene go through EnsureSceneExists, which fills the gap with default records
 * before the caller writes its own field. Deleting and inserting rotate the records instead. A
 * false return from an edit means the project was left unchanged.
 */
#include "frameweaver/project/WizardScenes.h"

#include <algorithm>

#include "common/FixedText.h"
#include "common/PathField.h"
#include "common/PathUtil.h"
#include "frameweaver/project/ProjectTables.h"
#include "frameweaver/project/SceneListEditor.h"
#include "platform/ui/Ui.h"

namespace {

constexpr const char* EFFECT_PICTURE_FOLDER = "Image";

bool RefuseBeyondLast(int scene) {
  if (scene < MAX_SCENES) return false;
  platform::CurrentUi().ShowMessage(TOO_MANY_SCENES_MESSAGE, platform::MessageStyle::Ok);
  return true;
}

}  // namespace

WizardColumn WizardColumnAt(const ProjectData& project, int scene, const std::string& programFolder) {
  WizardColumn column;
  if (scene < 0 || scene >= project.scene_count) {
    column.topText = std::to_string(scene);
    column.bottomText = WIZARD_FREE_EFFECT_TEXT;
    return column;
  }
  const SceneData& record = project.Scene(scene);
  column.hasScene = true;
  column.picture = FixedText(record.image_file);
  if (IsValidEffect(record.effect)) {
    const char* preview = TransitionEffects()[static_cast<size_t>(record.effect)].preview;
    column.effectPicture = JoinPath(JoinPath(programFolder, EFFECT_PICTURE_FOLDER), preview);
  }
  return column;
}

int WizardScrollMax(const ProjectData& project) { return project.scene_count + 4; }

bool EnsureSceneExists(ProjectData& project, int scene) {
  if (scene < 0 || RefuseBeyondLast(scene)) return false;
  // Records past scene_count may still hold a deleted scene, so they are reset before the count
  // takes them in. With 2 scenes, asking for scene 4 resets records 2, 3 and 4.
  for (int s = project.scene_count; s <= scene; ++s) SetSceneDefaults(project.Scene(s));
  project.scene_count = std::max(project.scene_count, scene + 1);
  return true;
}

bool PlaceWizardPicture(ProjectData& project, int scene, const std::string& path) {
  // The path is tested first, so a refused one does not leave new empty scenes behind.
  if (!CheckPathFits(path) || !EnsureSceneExists(project, scene)) return false;
  SetFixedText(project.Scene(scene).image_file, path);
  return true;
}

bool CycleWizardEffect(ProjectData& project, int scene) {
  if (scene < 0 || scene >= project.scene_count) return false;
  SceneData& record = project.Scene(scene);
  record.effect = IsValidEffect(record.effect) ? (record.effect + 1) % EFFECT_COUNT : EFFECT_NONE;
  return true;
}

bool SetWizardEffect(ProjectData& project, int scene, int32_t effect) {
  if (!IsValidEffect(effect) || !EnsureSceneExists(project, scene)) return false;
  project.Scene(scene).effect = effect;
  return true;
}

bool DeleteWizardScene(ProjectData& project, int scene) {
  if (scene < 0 || scene >= project.scene_count) return false;
  auto first = project.scenes.begin() + scene;
  // Deleting 1 from A B C D gives A C D B; the lower count then leaves B outside.
  std::rotate(first, first + 1, project.scenes.begin() + project.scene_count);
  --project.scene_count;
  return true;
}

bool InsertWizardScene(ProjectData& project, int scene) {
  if (scene < 0) return false;
  // The count is tested, not the index, because an insert adds a scene wherever it lands.
  if (RefuseBeyondLast(project.scene_count)) return false;
  scene = std::min(scene, project.scene_count);
  auto first = project.scenes.begin() + scene;
  // The spare record after the last scene comes round to the front and becomes the new one.
  std::rotate(first, project.scenes.begin() + project.scene_count, project.scenes.begin() + project.scene_count + 1);
  SetSceneDefaults(project.Scene(scene));
  ++project.scene_count;
  return true;
}
