/*
 * Drives the scene list editor without a window. A test puts values in Fields(), calls FieldEdited
 * or CommitChosenFile, and then looks at the project, the list lines, the selection and the calls
 * the host recorded. The list has one line more than there are scenes: the line whose index equals
 * scene_count is the end marker, and a picture chosen there becomes a new scene. The add command
 * takes two steps, with BeginInsertScene asking the host to post the second and InsertScene doing
 * the work. Selecting a line refills the fields, so values have to be set after it.
 */
#include "frameweaver/project/SceneListEditor.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/FixedText.h"
#include "platform/ui/RecordingUi.h"

namespace {

// Records what the editor asks of its window. Nothing is really posted: PostInsertScene only
// counts, so a test must call InsertScene itself. ListChanged does nothing because the tests read
// Lines() directly.
class FakeHost : public SceneListHost {
 public:
  void FieldsChanged() override { ++fieldsShown; }
  void ListChanged() override {}
  void ShowPicture(const std::string& imageFile) override { pictures.push_back(imageFile); }
  void PostInsertScene() override { ++posted; }
  void RebuildPreview() override { ++rebuilds; }

  int fieldsShown = 0;
  int posted = 0;
  int rebuilds = 0;
  std::vector<std::string> pictures;
};

class SceneListEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    editor_.RefreshSceneList(0);
    editor_.SelectLine(0);  // the end marker of the empty project
  }

  // Adds a scene through the end marker, as choosing a picture does.
  void AppendScene(const std::string& name, const std::string& image) {
    // The current count is the end marker's line, so each call appends. Selecting comes first
    // because it would overwrite the name and picture set below.
    editor_.SelectLine(project_->scene_count);
    editor_.Fields().name = name;
    editor_.Fields().imageFile = image;
    editor_.CommitChosenFile();
  }

  // The add-scene command with its posted second step.
  void AddScene() {
    editor_.BeginInsertScene();
    // A failed ASSERT leaves only this helper, not the test that called it. The counter is then
    // reset so that the next call can expect 1 again.
    ASSERT_EQ(host_.posted, 1);
    host_.posted = 0;
    editor_.InsertScene();
  }

  std::string NameAt(int i) const { return FixedText(project_->Scene(i).name); }

  platform::RecordingUi ui_;
  platform::ScopedUi scope_{ui_};
  std::unique_ptr<ProjectData> project_ = std::make_unique<ProjectData>();
  FakeHost host_;
  // The editor is built from the project and the host, so it must be declared after both.
  SceneListEditor editor_{*project_, host_};
};

TEST_F(SceneListEditorTest, NewProjectShowsOnlyTheEndMarkerAndAPictureOnItAddsScene1) {
  EXPECT_EQ(editor_.Lines(), std::vector<std::string>{"--末尾--"});
  editor_.Fields().effectRow = 5;
  editor_.Fields().basePointRow = 0;  // 左上, code 1
  editor_.Fields().imageFile = "/pics/a.jpg";
  editor_.CommitChosenFile();

  ASSERT_EQ(project_->scene_count, 1);
  const SceneData& scene = project_->Scene(0);
  EXPECT_EQ(FixedText(scene.name), "名称未設定");
  EXPECT_EQ(scene.duration_ms, 1000);
  EXPECT_EQ(scene.effect, 5);
  EXPECT_EQ(scene.base_point, 1);
  // Colours hold red in the lowest byte, so 255 is pure red, while 0xFF0000 is blue.
  EXPECT_EQ(scene.text_color, 255u);
  EXPECT_EQ(editor_.Lines().size(), 2u);
  EXPECT_EQ(editor_.Selection(), 0);
}

// The record at index scene_count takes the text while the count stays 0. Without a chosen file,
// typing does not create a scene.
TEST_F(SceneListEditorTest, TypingOnTheEndMarkerFillsOnlyTheSpareSlot) {
  editor_.Fields().name = "draft";
  editor_.FieldEdited();
  EXPECT_EQ(project_->scene_count, 0);
  EXPECT_EQ(NameAt(0), "draft");
  EXPECT_EQ(editor_.Lines().size(), 1u);
}

TEST_F(SceneListEditorTest, AddPutsTheNewSceneAfterTheSelectionOrAtTheEnd) {
  for (const char* name : {"s0", "s1", "s2", "s3", "s4"}) AppendScene(name, "/p.jpg");
  editor_.SelectLine(2);  // the third of five
  AddScene();
  EXPECT_EQ(project_->scene_count, 6);
  EXPECT_EQ(editor_.Selection(), 3);
  EXPECT_EQ(NameAt(2), "s2");
  EXPECT_EQ(NameAt(3), "名称未設定");
  EXPECT_EQ(NameAt(4), "s3");
  EXPECT_EQ(editor_.Lines().size(), 7u);

  editor_.SelectLine(project_->scene_count);  // end marker
  AddScene();
  EXPECT_EQ(project_->scene_count, 7);
  EXPECT_EQ(NameAt(6), "名称未設定");
  EXPECT_EQ(NameAt(5), "s4");
}

TEST_F(SceneListEditorTest, InsertWithoutASelectionBeeps) {
  AppendScene("s0", "/p.jpg");
  // A selection of -1 means that no line is selected.
  editor_.RefreshSceneList(-1);
  editor_.InsertScene();
  ASSERT_EQ(ui_.beeps.size(), 1u);
  EXPECT_EQ(ui_.beeps[0].frequencyHz, 1000);
  EXPECT_EQ(ui_.beeps[0].durationMs, 1000);
  EXPECT_EQ(project_->scene_count, 1);
}

TEST_F(SceneListEditorTest, DeletingTheLastSceneSelectsTheEndMarkerAndUndoBringsItBack) {
  for (const char* name : {"s0", "s1", "s2"}) AppendScene(name, "/p.jpg");
  editor_.SelectLine(2);
  editor_.DeleteScene();
  EXPECT_EQ(project_->scene_count, 2);
  EXPECT_TRUE(editor_.EndMarkerSelected());

  editor_.Undo();
  EXPECT_EQ(project_->scene_count, 3);
  EXPECT_EQ(NameAt(2), "s2");
  EXPECT_EQ(editor_.Selection(), 2);
  EXPECT_EQ(editor_.Lines().size(), 4u);
}

// The selected index stays 1 while s2 moves up into it, and the fields have to be filled again to
// match.
TEST_F(SceneListEditorTest, DeleteInTheMiddleSelectsTheFollowingScene) {
  for (const char* name : {"s0", "s1", "s2"}) AppendScene(name, "/p.jpg");
  editor_.SelectLine(1);
  editor_.DeleteScene();
  EXPECT_EQ(NameAt(1), "s2");
  EXPECT_EQ(editor_.Selection(), 1);
  EXPECT_EQ(editor_.Fields().name, "s2");
}

TEST_F(SceneListEditorTest, DeleteOnTheEndMarkerSaysNoSceneIsSelected) {
  AppendScene("s0", "/p.jpg");
  editor_.SelectLine(1);
  editor_.DeleteScene();
  EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{"シーンが選択されていません。"});
  EXPECT_EQ(project_->scene_count, 1);
}

TEST_F(SceneListEditorTest, DurationsAboveTheLimitAreCutAndTheFieldShowsTheCut) {
  AppendScene("s0", "/p.jpg");
  // One FieldEdited call reads both fields. 45000 is cut to 30000 and written back as text;
  // "-20abc" gives -20 because reading stops at the first character that is not a digit.
  editor_.Fields().duration = "45000";
  editor_.Fields().effectTime = "-20abc";
  editor_.FieldEdited();
  EXPECT_EQ(project_->Scene(0).duration_ms, 30000);
  EXPECT_EQ(editor_.Fields().duration, "30000");
  EXPECT_EQ(project_->Scene(0).effect_ms, -20);  // no lower bound
}

TEST_F(SceneListEditorTest, EditsAreIgnoredWhileTheEditorFillsTheFields) {
  AppendScene("s0", "/p.jpg");
  editor_.SetFieldsReady(false);
  editor_.Fields().name = "changed";
  editor_.FieldEdited();
  EXPECT_EQ(NameAt(0), "s0");
}

TEST_F(SceneListEditorTest, ABlueCaptionStaysBlueWhenTheNameIsEdited) {
  AppendScene("s0", "/p.jpg");
  AppendScene("s1", "/q.jpg");
  // The colour is set behind the editor's back, so the scene must be selected afterwards for the
  // editor to pick it up.
  project_->Scene(0).text_color = 0xFF0000;  // blue
  editor_.SelectLine(0);
  editor_.Fields().name = "renamed";
  editor_.FieldEdited();
  EXPECT_EQ(project_->Scene(0).text_color, 0xFF0000u);
  EXPECT_EQ(host_.pictures.back(), "/p.jpg");
}

// Rows and codes differ for the base point only: code 0 is row 4 here, and code 1 was row 0 above.
// Fit mode and effect use the code as the row.
TEST_F(SceneListEditorTest, ShowingASceneSelectsTheComboRowsOfItsCodes) {
  AppendScene("s0", "/p.jpg");
  project_->Scene(0).base_point = 0;  // 中央, the fifth row
  project_->Scene(0).fit_mode = 1;
  project_->Scene(0).effect = 17;
  editor_.SelectLine(0);
  EXPECT_EQ(editor_.Fields().basePointRow, 4);
  EXPECT_EQ(editor_.Fields().fitRow, 1);
  EXPECT_EQ(editor_.Fields().effectRow, 17);
}

// Both ways of adding are tried, and each shows the message once, hence two copies. The add
// command refuses in its first step, so nothing is posted.
TEST_F(SceneListEditorTest, A257thSceneIsRefused) {
  project_->scene_count = MAX_SCENES;
  editor_.RefreshSceneList(MAX_SCENES);
  editor_.SelectLine(MAX_SCENES);
  editor_.Fields().imageFile = "/p.jpg";
  editor_.CommitChosenFile();
  editor_.BeginInsertScene();
  EXPECT_EQ(project_->scene_count, MAX_SCENES);
  EXPECT_EQ(host_.posted, 0);
  EXPECT_EQ(ui_.MessageTexts(),
            std::vector<std::string>(2, TOO_MANY_SCENES_MESSAGE));
}

// Text without a leading number gives 0, and values outside 32 bits stop at the nearest limit. The
// lowest one is written as a subtraction because 2147483648 does not fit in an int.
TEST(DecimalFieldValue, ReadsSignAndLeadingDigitsLikeTheFields) {
  const std::pair<const char*, int32_t> cases[] = {
      {"12", 12}, {"-7", -7}, {"+3x", 3}, {"  42", 42}, {"abc", 0}, {"", 0},
      {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(DecimalFieldValue(text), value) << text;
}

}  // namespace
