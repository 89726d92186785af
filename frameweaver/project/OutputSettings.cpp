/*
 * Carries the output settings between a project and a separate copy, and translates between stored
 * values and table rows. OutputSettingsOf takes the copy, the Take functions change it by row
 * number, and ApplyOutputSettings writes it back; the project stays unchanged until then.
 */
#include "frameweaver/project/OutputSettings.h"

#include "frameweaver/project/ProjectTables.h"

OutputSettings OutputSettingsOf(const ProjectData& project) {
  // Filled by position, so the order must follow the members of OutputSettings: height comes
  // before width.
  return {project.stage_height, project.stage_width, project.bg_color,
          project.carrier,      project.portrait,    project.server_convertible};
}

void ApplyOutputSettings(ProjectData& project, const OutputSettings& settings) {
  project.stage_height = settings.stage_height;
  project.stage_width = settings.stage_width;
  project.bg_color = settings.bg_color;
  project.carrier = settings.carrier;
  project.portrait = settings.portrait;
  project.server_convertible = settings.server_convertible;
}

int StageRowOf(int32_t width, int32_t height) {
  auto rows = StageSizes();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].width == width && rows[i].height == height) return static_cast<int>(i);
  }
  // An unlisted size gets the same answer as a match in the first row, unlike CarrierRowOf with
  // its -1.
  return 0;
}

int CarrierRowOf(int32_t carrier) {
  auto rows = Carriers();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].code == carrier) return static_cast<int>(i);
  }
  return -1;
}

void TakeStageRow(OutputSettings& settings, int stageRow) {
  auto rows = StageSizes();
  // The sign is tested before the cast, which would turn -1 into a huge index. A row outside the
  // table leaves the settings as they were.
  if (stageRow < 0 || static_cast<size_t>(stageRow) >= rows.size()) return;
  const StageSize& row = rows[static_cast<size_t>(stageRow)];
  settings.stage_width = row.width;
  settings.stage_height = row.height;
  settings.portrait = row.portrait;
  settings.server_convertible = row.server_convertible;
}

void TakeCarrierRow(OutputSettings& settings, int carrierRow) {
  auto rows = Carriers();
  if (carrierRow < 0 || static_cast<size_t>(carrierRow) >= rows.size()) return;
  settings.carrier = rows[static_cast<size_t>(carrierRow)].code;
}
