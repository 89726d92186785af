/*
 * Keeps the selected line, the window's text fields and the project's scene records in step.
 * Selecting a line copies a record into fields_; edits travel back through ApplyFieldsToScene, and
 * RefreshSceneList then rebuilds the lines. selection_ is -1 for none, a scene's index, or
 * scene_count for the end marker, which stands for a scene not yet added. fieldsReady_ is off
 * while the window is being filled, so that FieldEdited ignores the echo. Inserting and deleting
 * first store the whole project for Undo.
 */
#include "frameweaver/project/SceneListEditor.h"

#include <algorithm>
#include <limits>

#include "common/FixedText.h"
#include "frameweaver/project/FrameweaverMessages.h"
#include "frameweaver/project/ProjectTables.h"
#include "frameweaver/project/SceneListLine.h"
#include "platform/ui/Ui.h"

namespace {

int32_t ClampDuration(int32_t ms) { return std::min(ms, MAX_DURATION_MS); }

}  // namespace

// Reads blanks, one optional sign and digits, and stops at the first other character: " -12px"
// gives -12, while "" and "abc" give 0.
int32_t DecimalFieldValue(const std::string& text) {
  size_t i = text.find_first_not_of(" \t");
  if (i == std::string::npos) return 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Capping at 2^32 keeps value * 10 inside 64 bits however many digits follow, yet stays beyond
    // 32 bits, so the clamp below still yields the int32 limit.
    value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{1} << 32);
  }
  if (negative) value = -value;
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

SceneListEditor::SceneListEditor(ProjectData& project, SceneListHost& host)
    : project_(project), host_(host) {}

void SceneListEditor::ShowFields() {
  // The window echoes field changes back as edits; they must not be applied meanwhile.
  bool ready = fieldsReady_;
  fieldsReady_ = false;
  host_.FieldsChanged();
  // Puts back the former value instead of true, because SelectLine calls this with the flag
  // already off and needs it off until it ends.
  fieldsReady_ = ready;
}

// True means that the message was shown and the caller must not add a scene.
bool SceneListEditor::RefuseWhenFull() {
  if (project_.scene_count < MAX_SCENES) return false;
  platform::CurrentUi().ShowMessage(TOO_MANY_SCENES_MESSAGE, platform::MessageStyle::Ok);
  return true;
}

// An index outside 0 to scene_count is only recorded; the fields keep their contents.
void SceneListEditor::SelectLine(int index) {
  fieldsReady_ = false;
  selection_ = index;
  if (index == project_.scene_count) {
    ShowNewScene();
  } else if (index >= 0 && index < project_.scene_count) {
    ShowScene(index);
  }
  fieldsReady_ = true;
}

void SceneListEditor::FieldEdited() {
  if (!fieldsReady_) return;
  ApplyFieldsToScene();
  RefreshSceneList(selection_);
}

void SceneListEditor::CommitChosenFile() {
  if (EndMarkerSelected() && !RefuseWhenFull()) {
    project_.scene_count += 1;  // the spare slot becomes the new last scene
  }
  ApplyFieldsToScene();
  RefreshSceneList(selection_);
}

void SceneListEditor::SetCaptionColour(uint32_t colour) {
  captionColour_ = colour;
  ApplyFieldsToScene();
  RefreshSceneList(selection_);
}

// Fills the fields from a temporary record, not the project. The combo rows and caption position
// aren't set and carry over from what was shown before.
void SceneListEditor::ShowNewScene() {
  SceneData scene;
  SetSceneDefaults(scene);
  fields_.name = FixedText(scene.name);
  fields_.duration = std::to_string(scene.duration_ms);
  fields_.effectTime = std::to_string(scene.effect_ms);
  fields_.imageX = std::to_string(scene.image_x);
  fields_.imageY = std::to_string(scene.image_y);
  fields_.soundFile = FixedText(scene.sound_file);
  fields_.imageFile = FixedText(scene.image_file);
  fields_.caption = FixedText(scene.text);
  captionColour_ = 255;
  ShowFields();
  host_.ShowPicture("");
}

void SceneListEditor::ShowScene(int index) {
  const SceneData& scene = project_.Scene(index);
  fields_.name = FixedText(scene.name);
  fields_.duration = std::to_string(scene.duration_ms);
  fields_.effectTime = std::to_string(scene.effect_ms);
  fields_.imageFile = FixedText(scene.image_file);
  fields_.soundFile = FixedText(scene.sound_file);
  fields_.imageX = std::to_string(scene.image_x);
  fields_.imageY = std::to_string(scene.image_y);
  // Rows differ from codes here: the centre, code 0, is row 4. An unknown code gives -1, no
  // selection.
  fields_.basePointRow = RowOfCode(BasePoints(), scene.base_point);
  fields_.effectRow = IsValidEffect(scene.effect) ? scene.effect : -1;
  fields_.fitRow = RowOfCode(FitModes(), scene.fit_mode);
  fields_.caption = FixedText(scene.text);
  fields_.captionX = std::to_string(scene.text_x);
  fields_.captionY = std::to_string(scene.text_y);
  captionColour_ = scene.text_color;
  ShowFields();
  host_.ShowPicture(fields_.imageFile);
}

// Writes the fields into the selected record. On the end marker that is the spare slot at
// scene_count, which stays outside the list until the count is raised.
void SceneListEditor::ApplyFieldsToScene() {
  // The end marker of a full list has no spare slot behind it.
  if (selection_ < 0 || selection_ > project_.scene_count || selection_ >= MAX_SCENES) return;
  SceneData& scene = project_.Scene(selection_);

  SetFixedText(scene.name, fields_.name);
  int32_t duration = DecimalFieldValue(fields_.duration);
  int32_t effectMs = DecimalFieldValue(fields_.effectTime);
  scene.duration_ms = ClampDuration(duration);
  scene.effect_ms = ClampDuration(effectMs);
  // The text is rewritten only when the limit changed the value: "45000" becomes "30000", while an
  // unfinished entry such as "-" reads as 0 and stays as typed.
  if (duration != scene.duration_ms) fields_.duration = std::to_string(scene.duration_ms);
  if (effectMs != scene.effect_ms) fields_.effectTime = std::to_string(scene.effect_ms);
  if (duration != scene.duration_ms || effectMs != scene.effect_ms) ShowFields();

  SetFixedText(scene.image_file, fields_.imageFile);
  SetFixedText(scene.sound_file, fields_.soundFile);
  // A combo without a selection leaves the record's code as it was.
  if (IsValidEffect(fields_.effectRow)) scene.effect = fields_.effectRow;
  scene.image_x = DecimalFieldValue(fields_.imageX);
  scene.image_y = DecimalFieldValue(fields_.imageY);
  auto basePoints = BasePoints();
  auto fitModes = FitModes();
  if (fields_.basePointRow >= 0 && fields_.basePointRow < static_cast<int>(basePoints.size())) {
    scene.base_point = basePoints[static_cast<size_t>(fields_.basePointRow)].code;
  }
  if (fields_.fitRow >= 0 && fields_.fitRow < static_cast<int>(fitModes.size())) {
    scene.fit_mode = fitModes[static_cast<size_t>(fields_.fitRow)].code;
  }
  SetFixedText(scene.text, fields_.caption);
  scene.text_x = DecimalFieldValue(fields_.captionX);
  scene.text_y = DecimalFieldValue(fields_.captionY);
  scene.text_color = captionColour_;

  host_.RebuildPreview();
}

// Moves the selection to where InsertScene will put the new scene: with scene 1 of 3 selected it
// becomes 2. On the end marker it stays, and the scene is appended.
void SceneListEditor::BeginInsertScene() {
  if (RefuseWhenFull()) return;
  if (selection_ != project_.scene_count) {
    selection_ += 1;  // after the selected scene; no selection becomes the first line
    host_.ListChanged();
  }
  host_.PostInsertScene();
}

void SceneListEditor::InsertScene() {
  int s = selection_;
  if (s < 0) {
    platform::CurrentUi().Beep(1000, 1000);
    return;
  }
  // Checked here as well, because the shift below needs a free record at scene_count.
  if (RefuseWhenFull()) return;
  SaveUndo();
  if (s < project_.scene_count) {
    auto first = project_.scenes.begin() + s;
    // Works from the last record down, so none is overwritten before it has moved. With 3 scenes
    // and s = 1, record 2 goes to 3, then 1 to 2.
    std::move_backward(first, project_.scenes.begin() + project_.scene_count,
                       project_.scenes.begin() + project_.scene_count + 1);
  }
  project_.scene_count += 1;
  // The fields must hold the new scene before ApplyFieldsToScene, which writes them over the old
  // contents of slot s.
  ShowNewScene();
  selection_ = s;
  ApplyFieldsToScene();
  RefreshSceneList(s);
}

void SceneListEditor::DeleteScene() {
  int s = selection_;
  if (s < 0 || s == project_.scene_count) {
    FrameweaverErrorMsg(FW_MSG_NO_SCENE_SELECTED);
  } else {
    SaveUndo();
    // Closes the gap from the front: deleting 1 of 3 scenes moves record 2 to 1. The freed record
    // at the end isn't cleared, just no longer counted.
    std::move(project_.scenes.begin() + s + 1, project_.scenes.begin() + project_.scene_count,
              project_.scenes.begin() + s);
    project_.scene_count -= 1;
    // The same line stays selected and now shows the next scene, or the end marker if the last
    // scene was deleted.
    selection_ = std::min(s, project_.scene_count);
  }
  if (selection_ >= 0) SelectLine(selection_);
  RefreshSceneList(selection_);
  host_.RebuildPreview();
}

// Holds one state; each call replaces the one before. It must run before the change it is to take
// back.
void SceneListEditor::SaveUndo() {
  undo_ = project_;
  undoSelection_ = selection_;
}

void SceneListEditor::Undo() {
  selection_ = -1;
  // project_ is a reference, so this overwrites the caller's project. undo_ is kept, and a second
  // Undo restores the same state.
  project_ = undo_;
  RefreshSceneList(undoSelection_);
}

// Run this after scene_count has changed: it makes one line per scene plus the end marker. With 3
// scenes, select 3 is the marker and 4 becomes -1. selection_ is set before ListChanged, so the
// host finds both up to date.
void SceneListEditor::RefreshSceneList(int select) {
  lines_.clear();
  for (int i = 0; i < project_.scene_count; ++i) lines_.push_back(SceneListLine(project_.Scene(i)));
  lines_.push_back(END_MARKER_LINE);
  selection_ = (select >= 0 && select <= project_.scene_count) ? select : -1;
  host_.ListChanged();
}
