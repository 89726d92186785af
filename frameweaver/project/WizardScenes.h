#pragma once
// What the wizard does to the scene list, without widgets: a strip of columns, each showing
// one scene (its picture and its effect picture) from a first shown scene on, and the edits
// made on a column. An edit that would need a scene beyond the 256 of the project is refused
// with the editor's message and changes nothing.

#include <cstdint>
#include <string>

#include "frameweaver/project/ProjectData.h"

constexpr int WIZARD_COLUMNS = 8;
constexpr const char* WIZARD_FREE_EFFECT_TEXT = "EFFECT";

// The two cells of one column of the strip.
struct WizardColumn {
  bool hasScene = false;
  std::string picture;        // the scene's picture; empty = none
  std::string effectPicture;  // programFolder + "/Image/" + the effect's preview picture
  std::string topText;        // past the last scene: the scene number and "EFFECT"
  std::string bottomText;
};

WizardColumn WizardColumnAt(const ProjectData& project, int scene, const std::string& programFolder);

// The scroll bar's last position: n + 4.
int WizardScrollMax(const ProjectData& project);

// Makes the scenes up to and including this one exist (new-scene records, no picture).
bool EnsureSceneExists(ProjectData& project, int scene);
// The picture of the scene, made to exist first.
bool PlaceWizardPicture(ProjectData& project, int scene, const std::string& path);
// The effect of an existing scene becomes the next one of the table (17 is followed by 0).
bool CycleWizardEffect(ProjectData& project, int scene);
// The effect of the scene, made to exist first.
bool SetWizardEffect(ProjectData& project, int scene, int32_t effect);
// Deletes an existing scene; the following ones move down.
bool DeleteWizardScene(ProjectData& project, int scene);
// A new-scene record at the index (at the end when the index lies past the last scene); the
// scene there and the following ones move up.
bool InsertWizardScene(ProjectData& project, int scene);
