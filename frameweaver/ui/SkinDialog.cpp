/*
 * Gives derived dialogs their window, background panel and bitmap buttons. Buttons live in one
 * table shared by the dialogs: AddButtons replaces its content and routes presses to the virtual
 * OnButton, and the destructor empties it. A derived OnButton typically ends in CloseLater, which
 * finishes exec with the given result.
 */
#include "frameweaver/ui/SkinDialog.h"

#include <QPalette>
#include <QTimer>

#include "common/skin/SkinButtonBar.h"
#include "common/skin/SkinDrawing.h"
#include "common/skin/SkinPanelTable.h"
#include "common/skin/SkinStatic.h"
#include "platform/qt/QtText.h"

namespace {

constexpr uint32_t DIALOG_COLOUR = 0x00F3F3F3;  // COLORREF RGB(243, 243, 243)
constexpr int CLOSE_DELAY_MS = 100;

}  // namespace

CSkinDialog::CSkinDialog(const std::string& caption, int width, int height, QWidget* parent) : QDialog(parent) {
  setWindowTitle(platform::ToQString(caption));
  setFixedSize(width, height);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, ColorOf(DIALOG_COLOUR));
  setPalette(colours);
  setAutoFillBackground(true);
}

CSkinDialog::~CSkinDialog() {
  CSkinButtonBar::DialogTable().FreeAll();
  // panel_ stays -1 in a dialog that never called AddPanel. It holds one number, so only the last
  // panel added is removed here.
  if (panel_ >= 0) CSkinPanelTable::Instance().Remove(panel_);
}

void CSkinDialog::AddPanel(int32_t bitmap, const SkinRect& rect) {
  auto* host = new CSkinStatic(this);
  panel_ = CSkinPanelTable::Instance().Add(*host, rect, bitmap);
  host->lower();
}

void CSkinDialog::AddButtons(std::span<const SkinDialogButton> buttons) {
  CSkinButtonBar& table = CSkinButtonBar::DialogTable();
  table.FreeAll();
  for (const SkinDialogButton& button : buttons) {
    SkinButtonSetup buttonSetup{new CSkinStatic(this), button.rect, "", button.upBitmap, button.downBitmap, button.index};
    // The first button goes through Create, which also takes the command handler; the rest join
    // with Add.
    if (table.Count() == 0) {
      table.Create([this](int32_t index) { OnButton(index); }, {}, buttonSetup);
    } else {
      table.Add(buttonSetup);
    }
  }
}

void CSkinDialog::CloseLater(int result) {
  QTimer::singleShot(CLOSE_DELAY_MS, this, [this, result] { done(result); });
}
