/*
 * Builds a fixed-size dialog whose buttons live in the shared dialog table and whose panel lives
 * in the shared panel table. The hosts are child widgets that Qt deletes with the dialog, while
 * the destructor gives the table entries back. A press travels from the table through the callback
 * to OnButton, and a subclass can end the dialog from there with CloseLater.
 */
#include "common/skin/SkinDialog.h"

#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QTimer>

#include "common/skin/SkinDrawing.h"
#include "common/skin/SkinPanelTable.h"
#include "common/skin/SkinStatic.h"
#include "common/skin/TabOrder.h"
#include "platform/qt/QtText.h"

void ApplyDialogColours(QWidget& widget, const DialogColours& colours) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Window, ColorOf(colours.background));
  if (colours.text) palette.setColor(QPalette::WindowText, ColorOf(*colours.text));
  widget.setPalette(palette);
  widget.setAutoFillBackground(true);
}

CSkinDialog::CSkinDialog(const std::string& caption, int width, int height, QWidget* parent,
                         const DialogColours& colours)
    : QDialog(parent) {
  setWindowTitle(platform::ToQString(caption));
  setFixedSize(width, height);
  ApplyDialogColours(*this, colours);
}

CSkinDialog::~CSkinDialog() {
  // A dialog without buttons leaves the table to whoever holds it.
  if (ownsTable_) CSkinButtonBar::DialogTable().FreeAll();
  // Panels come off in reverse order of adding, so a nested dialog with a panel has to go before
  // the one that opened it.
  if (panel_ >= 0) CSkinPanelTable::Instance().Remove(panel_);
}

void CSkinDialog::AddPanel(int32_t bitmap, const SkinRect& rect) {
  auto* host = new CSkinStatic(this);
  panel_ = CSkinPanelTable::Instance().Add(*host, rect, bitmap);
  // Creating the surface raises the host, so lowering it has to come after Add.
  host->lower();
}

void CSkinDialog::showEvent(QShowEvent* event) {
  OrderTabsByLayout(*this);
  QDialog::showEvent(event);
}

void CSkinDialog::AddButtons(std::span<const SkinDialogButton> buttons) {
  CSkinButtonBar& table = CSkinButtonBar::DialogTable();
  table.FreeAll();
  ownsTable_ = true;
  // The table may outlive a dialog that is being torn down: it calls back only a live one.
  QPointer<CSkinDialog> self(this);
  for (const SkinDialogButton& button : buttons) {
    SkinButtonSetup buttonSetup{new CSkinStatic(this), button.rect, button.caption,
                                button.upBitmap,       button.downBitmap, button.index};
    if (table.Count() == 0) {
      // Create serves the first button only, because it empties the dialog table each time.
      table.Create([self](int32_t index) { if (self) self->OnButton(index); }, {}, buttonSetup);
    } else {
      table.Add(buttonSetup);
    }
  }
}

QLabel* CSkinDialog::AddLabel(const char* text, int x, int y) {
  auto* label = new QLabel(platform::ToQString(text), this);
  label->move(x, y);
  label->adjustSize();
  return label;
}

void CSkinDialog::CloseLater(int result) {
  // With this as its context, the timer does not fire once the dialog is destroyed.
  QTimer::singleShot(SKIN_CLOSE_DELAY_MS, this, [this, result] { done(result); });
}
