/*
 * Shows the project's scenes as a scrolling window of columns and edits the project directly.
 * After an edit the strip is drawn again and Changed posts a refresh to the main window. When the
 * scroll limit may have moved, ResetScrollRange must run before DrawFrom, because the bar clamps
 * its value to the range it has. Undo is the exception: it is requested by a posted message, and
 * the strip is redrawn when the answer arrives in customEvent.
 */
#include "frameweaver/ui/WizardDialog.h"

#include <QCursor>
#include <QMenu>
#include <QScrollBar>

#include "common/PathUtil.h"
#include "frameweaver/project/ProjectTables.h"
#include "frameweaver/project/WizardScenes.h"
#include "frameweaver/picture/PicturePreparation.h"
#include "frameweaver/ui/ThumbnailStrip.h"
#include "frameweaver/ui/WindowMessageEvent.h"
#include "platform/qt/QtText.h"

namespace {

constexpr int TOP_ROW = 0;
constexpr int BOTTOM_ROW = 1;

const SkinDialogButton WIZARD_BUTTONS[] = {
    {CWizardDialog::BUTTON_CLOSE, 192, 191, {10, 350, 110, 380}},
    {CWizardDialog::BUTTON_CLEAR_ALL, 193, 194, {120, 350, 220, 380}},
    {CWizardDialog::BUTTON_UNDO, 196, 195, {230, 350, 330, 380}},
};

// SkinRect stores edges, while this QRect constructor takes a position and a size.
QRect RectOf(const SkinRect& rect) { return QRect(rect.left, rect.top, rect.Width(), rect.Height()); }

}  // namespace

CWizardDialog::CWizardDialog(ProjectData& project, QObject* mainWindow, const std::string& programFolder,
                             QWidget* parent)
    : CSkinDialog("ウィザード", 1015, 392, parent),
      project_(project),
      mainWindow_(mainWindow),
      programFolder_(programFolder) {
  AddPanel(197, {0, 0, 1015, 392});

  strip_ = new CThumbnailStrip(this);
  strip_->setObjectName(QStringLiteral("thumbnails"));
  strip_->setGeometry(RectOf(STRIP_RECT));
  // The drop callback ignores the row, so a file dropped on either cell of a column goes to the
  // same scene.
  strip_->SetCallbacks([this](int row, int column) { OnLeftClick(row, column); },
                       [this](int row, int column) { OnRightClick(row, column); },
                       [this](int, int column, const std::string& path) { OnFileDropped(column, path); });

  scroll_ = new QScrollBar(Qt::Horizontal, this);
  scroll_->setObjectName(QStringLiteral("scroll"));
  scroll_->setGeometry(5, 310, 1000, 20);
  scroll_->setSingleStep(1);
  scroll_->setPageStep(2);
  connect(scroll_, &QScrollBar::valueChanged, this, [this](int position) { DrawFrom(position); });

  AddButtons(WIZARD_BUTTONS);
  ResetScrollRange();
  scroll_->setValue(0);
  // Drawn explicitly, because setValue(0) emits no valueChanged when the bar already stands at 0.
  DrawFrom(0);
}

int CWizardDialog::ScrollPosition() const { return scroll_->value(); }

void CWizardDialog::ResetScrollRange() {
  // Shrinking the range can move the value and emit valueChanged, which would draw the strip once
  // here and again in the caller.
  const QSignalBlocker quiet(scroll_);
  scroll_->setRange(0, WizardScrollMax(project_));
}

void CWizardDialog::DrawFrom(int first) {
  {
    const QSignalBlocker quiet(scroll_);
    // Callers pass a position within the range: the bar would clamp a larger one, but the cells
    // below use first as given. With first 3, column 2 shows scene 5.
    scroll_->setValue(first);
  }
  for (int column = 0; column < WIZARD_COLUMNS; ++column) {
    WizardColumn cells = WizardColumnAt(project_, first + column, programFolder_);
    strip_->SetPicture(TOP_ROW, column, cells.picture);
    strip_->SetPicture(BOTTOM_ROW, column, cells.effectPicture);
    strip_->SetText(TOP_ROW, column, cells.topText);
    strip_->SetText(BOTTOM_ROW, column, cells.bottomText);
  }
}

void CWizardDialog::Changed() { PostWindowMessage(mainWindow_, UM_REFRESH); }

void CWizardDialog::OnFileDropped(int column, const std::string& dropped) {
  std::string path = dropped;
  std::string extension = LowerExtension(path);
  if (!ConfirmJpegConversion(path, extension)) return;
  // Read before ResetScrollRange, which may move the bar.
  int first = ScrollPosition();
  if (!PlaceWizardPicture(project_, first + column, path)) return;
  ResetScrollRange();
  DrawFrom(first);
  Changed();
}

void CWizardDialog::OnLeftClick(int row, int column) {
  // The row is tested first, so a click on the top row never changes an effect.
  if (row != BOTTOM_ROW || !CycleWizardEffect(project_, ScrollPosition() + column)) return;
  DrawFrom(0);
  Changed();
}

void CWizardDialog::OnRightClick(int row, int column) {
  QMenu menu(this);
  int first = ScrollPosition();
  int scene = first + column;
  if (row == TOP_ROW) {
    menu.addAction(platform::ToQString("削除"), this, [this, scene] { DeleteWizardScene(project_, scene); });
    menu.addAction(platform::ToQString("挿入"), this, [this, scene] { InsertWizardScene(project_, scene); });
  } else {
    for (const TransitionEffect& effect : TransitionEffects()) {
      // The code is copied into the action, so the action does not depend on the loop's reference.
      menu.addAction(platform::ToQString(effect.label), this,
                     [this, scene, code = effect.code] { SetWizardEffect(project_, scene, code); });
    }
  }
  // The picked action's lambda has already changed the project when exec returns; null means
  // nothing was picked, so there is nothing to redraw or report.
  if (menu.exec(QCursor::pos()) == nullptr) return;
  ResetScrollRange();
  // Deleting a scene can lower the limit: with first 5 and a new maximum of 4, drawing starts at
  // 4.
  DrawFrom(std::min(first, WizardScrollMax(project_)));
  Changed();
}

void CWizardDialog::OnButton(int32_t index) {
  switch (index) {
    case BUTTON_CLEAR_ALL:
      project_.scene_count = 0;
      ResetScrollRange();
      DrawFrom(0);
      Changed();
      break;
    case BUTTON_UNDO:
      // The undo happens later, through the event queue, so the position is kept for the redraw;
      // this is passed as the window to answer.
      undoPosition_ = ScrollPosition();
      PostWindowMessage(mainWindow_, UM_WIZARD_UNDO, this);
      break;
    case BUTTON_CLOSE:
      CloseLater(Accepted);
      break;
    default:
      break;
  }
}

void CWizardDialog::customEvent(QEvent* event) {
  if (event->type() != WindowMessageEvent::TYPE) return CSkinDialog::customEvent(event);
  if (static_cast<WindowMessageEvent*>(event)->Message() != UM_WIZARD_UNDONE) return;
  ResetScrollRange();
  // The undone project may have fewer scenes, so the kept position is limited to the new maximum.
  DrawFrom(std::min(undoPosition_, WizardScrollMax(project_)));
}
