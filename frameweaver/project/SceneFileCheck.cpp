/*
 * Walks the scenes in use, empties the file fields whose files are gone and reports them all in
 * one message at the end.
 */
#include "frameweaver/project/SceneFileCheck.h"

#include <string>

#include "common/FileUtil.h"
#include "common/FixedText.h"
#include "platform/ui/Ui.h"

namespace {

// Keeps the message readable in a box when many files are gone; every one is still reset.
constexpr size_t MAX_LISTED_BYTES = 1500;

template <size_t N>
void ResetIfMissing(char (&field)[N], std::string& listed, bool& missing) {
  std::string path = FixedText(field);
  if (path.empty() || FileExists(path)) return;
  // The length is tested before adding, so the last path may run past the limit. Listed paths end
  // in a space, so a final '.' shows that the dots are already there and they are added once.
  if (listed.size() < MAX_LISTED_BYTES) {
    listed += path + " ";
  } else if (!missing || listed.back() != '.') {
    listed += "...";
  }
  missing = true;
  SetFixedText(field, "");
}

}  // namespace

bool CheckSceneFiles(ProjectData& project) {
  std::string listed;
  bool missing = false;
  for (int i = 0; i < project.scene_count; ++i) {
    SceneData& scene = project.Scene(i);
    ResetIfMissing(scene.sound_file, listed, missing);
    ResetIfMissing(scene.image_file, listed, missing);
  }
  if (!missing) return true;
  platform::CurrentUi().ShowMessage(listed + MISSING_FILES_MESSAGE_TAIL, platform::MessageStyle::Ok);
  return false;
}
