// Frameweaver's window. For now it opens the work project of the program folder and shows
// its scene list; the full editor window is still to come.

#include <QApplication>
#include <QListWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

#include "common/FileUtil.h"
#include "common/PathUtil.h"
#include "frameweaver/project/FrameweaverSettings.h"
#include "frameweaver/project/ProjectFiles.h"
#include "frameweaver/project/SceneListEditor.h"
#include "platform/qt/JapaneseFonts.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtUi.h"

namespace {

// Shows the editor's lines in a list widget.
class SceneListView final : public SceneListHost {
 public:
  explicit SceneListView(QListWidget& list) : list_(list) {}
  void Bind(SceneListEditor& editor) { editor_ = &editor; }

  void FieldsChanged() override {}
  void ListChanged() override {
    list_.clear();
    for (const std::string& line : editor_->Lines()) list_.addItem(platform::ToQString(line));
    list_.setCurrentRow(editor_->Selection());
  }
  void ShowPicture(const std::string&) override {}
  void PostInsertScene() override {}
  void RebuildPreview() override {}

 private:
  QListWidget& list_;
  SceneListEditor* editor_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Frameweaver"));
  platform::InstallJapaneseFontSubstitutions();

  QWidget window;
  platform::QtUi ui(&window);
  platform::ScopedUi scope(ui);

  auto* list = new QListWidget(&window);
  list->setFont(QFont(QStringLiteral("ＭＳ ゴシック")));
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(list);

  auto project = std::make_unique<ProjectData>();
  SceneListView view(*list);
  SceneListEditor editor(*project, view);
  view.Bind(editor);

  std::string programFolder = CurrentFolder().value_or(".");
  std::string work = WorkProjectPath(programFolder);
  if (FileExists(work)) LoadLocalProject(work, *project);
  editor.RefreshSceneList(project->scene_count);

  ui.SetTitle("Frameweaver " + std::to_string(project->stage_width) + " X " +
              std::to_string(project->stage_height));
  window.resize(1024, 700);
  window.show();
  return app.exec();
}
