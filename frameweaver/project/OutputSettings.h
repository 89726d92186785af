#pragma once
// The values the output settings dialog reads from a project and gives back: the stage,
// its background colour and the target kind.

#include <cstdint>

#include "frameweaver/project/ProjectData.h"

struct OutputSettings {
  int32_t stage_height = 600;
  int32_t stage_width = 800;
  uint32_t bg_color = 0;  // COLORREF
  int32_t carrier = 0;
  int32_t portrait = 0;
  int32_t server_convertible = 0;
};

OutputSettings OutputSettingsOf(const ProjectData& project);
// Copies all six values into the project.
void ApplyOutputSettings(ProjectData& project, const OutputSettings& settings);

// The stage-size row of exactly that width and height; 0 when no row has them.
int StageRowOf(int32_t width, int32_t height);
// The target-kind row of that code, or -1.
int CarrierRowOf(int32_t carrier);
// Size, orientation and server flag of a stage row; carrier of a target row.
void TakeStageRow(OutputSettings& settings, int stageRow);
void TakeCarrierRow(OutputSettings& settings, int carrierRow);
