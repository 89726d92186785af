/*
 * Supplies the default settings and the paths of two files in the program folder.
 */
#include "frameweaver/project/FrameweaverSettings.h"

#include "common/PathUtil.h"

FrameweaverSettings DefaultFrameweaverSettings() {
  // The braces zero the whole block, so the tool path is empty and the reserved bytes are 0.
  FrameweaverSettings settings{};
  settings.server_convert = 1;
  return settings;
}

std::string SettingsFilePath(const std::string& programFolder) {
  return JoinPath(programFolder, SETTINGS_FILE_NAME);
}

std::string WorkProjectPath(const std::string& programFolder) {
  return JoinPath(programFolder, WORK_PROJECT_NAME);
}
