#pragma once
// The wizard (dialog 149, "ウィザード"): a show put together on a strip of thumbnails. It
// edits the project in place and tells the main window of every change by posting
// UM_REFRESH to it; undo is asked of the main window with UM_WIZARD_UNDO (its answer,
// UM_WIZARD_UNDONE, redraws the strip).

#include <QPointer>

#include <string>

#include "common/skin/SkinDialog.h"
#include "frameweaver/project/ProjectData.h"

class CThumbnailStrip;
class QScrollBar;

class CWizardDialog : public CSkinDialog {
 public:
  enum Button : int32_t { BUTTON_CLOSE = 0, BUTTON_CLEAR_ALL = 1, BUTTON_UNDO = 2 };
  static constexpr SkinRect STRIP_RECT{5, 50, 1005, 300};

  // The main window receives the posted messages; the program folder holds "Image".
  CWizardDialog(ProjectData& project, QObject* mainWindow, const std::string& programFolder,
                QWidget* parent = nullptr);

  // The index of the scene in column 0.
  int ScrollPosition() const;

 protected:
  void OnButton(int32_t index) override;
  void customEvent(QEvent* event) override;

 private:
  void DrawFrom(int first);
  void ResetScrollRange();
  void Changed();
  void OnLeftClick(int row, int column);
  void OnRightClick(int row, int column);
  void OnFileDropped(int column, const std::string& path);

  ProjectData& project_;
  QPointer<QObject> mainWindow_;
  std::string programFolder_;
  CThumbnailStrip* strip_;
  QScrollBar* scroll_;
  int undoPosition_ = 0;
};
