#pragma once
// The scene-list editor without widgets: the input fields as plain texts, the list lines and
// selection, and the operations the editor performs on the project (show, apply, insert,
// append, delete, one-level undo). A window binds its widgets to this model through
// SceneListHost and forwards the user's edits to it.

#include <cstdint>
#include <string>
#include <vector>

#include "frameweaver/project/ProjectData.h"

// The input fields of the selected scene as the user sees them (code page 932 texts).
struct SceneFields {
  std::string name;
  std::string duration;
  std::string effectTime;
  std::string imageFile;
  std::string soundFile;
  std::string imageX;
  std::string imageY;
  std::string caption;
  std::string captionX = "0";
  std::string captionY = "0";
  int effectRow = 0;     // combo rows; -1 = no row selected
  int basePointRow = 0;  // rows in combo order, not codes
  int fitRow = 0;
};

// What the window does for the editor.
class SceneListHost {
 public:
  virtual ~SceneListHost() = default;
  // The fields changed under the editor's hand; show them (the editor is not listening).
  virtual void FieldsChanged() = 0;
  // The list lines or the selection changed.
  virtual void ListChanged() = 0;
  // Shows the picture in the preview box; an empty path means the placeholder picture.
  virtual void ShowPicture(const std::string& imageFile) = 0;
  // Queues InsertScene behind the events already waiting.
  virtual void PostInsertScene() = 0;
  virtual void RebuildPreview() = 0;
};

class SceneListEditor {
 public:
  SceneListEditor(ProjectData& project, SceneListHost& host);

  SceneFields& Fields() { return fields_; }
  const std::vector<std::string>& Lines() const { return lines_; }
  int Selection() const { return selection_; }
  bool EndMarkerSelected() const { return selection_ == project_.scene_count; }
  uint32_t CaptionColour() const { return captionColour_; }
  bool FieldsReady() const { return fieldsReady_; }
  void SetFieldsReady(bool ready) { fieldsReady_ = ready; }

  // The user picked a line: the end marker shows a new scene, any other line its scene.
  void SelectLine(int index);
  // The user changed a field or a combo: applied (while the fields are ready) and redrawn.
  void FieldEdited();
  // A picture or sound path was set by a command: the end marker first becomes a new last
  // scene, then the fields are applied and the list redrawn.
  void CommitChosenFile();
  // The caption colour command: the colour is applied and the list redrawn.
  void SetCaptionColour(uint32_t colour);

  void ShowNewScene();
  void ShowScene(int index);
  // Writes the fields into the selected record (the spare slot when the end marker is
  // selected); durations above 30000 ms are cut and the field shows the cut value.
  void ApplyFieldsToScene();
  // The add-scene command: moves the selection one line down and posts InsertScene.
  void BeginInsertScene();
  // Inserts a new scene at the selection (after the scene that was selected).
  void InsertScene();
  void DeleteScene();
  void SaveUndo();
  void Undo();
  void RefreshSceneList(int select);

 private:
  void ShowFields();
  bool RefuseWhenFull();

  ProjectData& project_;
  SceneListHost& host_;
  SceneFields fields_;
  std::vector<std::string> lines_;
  int selection_ = -1;
  bool fieldsReady_ = false;
  uint32_t captionColour_ = 255;
  ProjectData undo_;
  int undoSelection_ = -1;
};

constexpr const char* TOO_MANY_SCENES_MESSAGE = "シーンは256個までです。これ以上追加できません。";

// The decimal value of a field: optional blanks and sign, then the leading digits; 0 when
// there are none. Values beyond 32 bits stop at the nearest limit.
int32_t DecimalFieldValue(const std::string& text);
