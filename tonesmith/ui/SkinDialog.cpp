/*
 * Gives dialogs their colours, labels and skin buttons. The first AddSkinButton call takes over
 * the button table and installs the handler that leads to ButtonPressed; later calls add to it,
 * and the destructor frees it.
 */
#include "tonesmith/ui/SkinDialog.h"

#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QTimer>

#include "platform/qt/QtText.h"

void ApplyDialogColours(QWidget& widget) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Window, QColor(131, 179, 134));
  palette.setColor(QPalette::WindowText, QColor(0, 32, 0));
  widget.setPalette(palette);
  widget.setAutoFillBackground(true);
}

QString Text(const char* cp932) { return platform::ToQString(cp932); }

QLabel* PlaceLabel(QWidget& parent, const char* cp932, int x, int y) {
  auto* label = new QLabel(Text(cp932), &parent);
  label->move(x, y);
  label->adjustSize();
  return label;
}

CSkinDialog::CSkinDialog(QWidget* parent, const char* caption, int width, int height,
                         CSkinButtonBar& table)
    : QDialog(parent), table_(table) {
  setWindowTitle(Text(caption));
  setFixedSize(width, height);
  ApplyDialogColours(*this);
}

CSkinDialog::~CSkinDialog() {
  // A dialog that added no button leaves the table alone, as it may be serving another window.
  if (tableTaken_) table_.FreeAll();
}

void CSkinDialog::AddSkinButton(int32_t index, const SkinRect& rect, const char* caption,
                                int32_t upBitmap, int32_t downBitmap) {
  auto* host = new CSkinStatic(this);
  SkinButtonSetup buttonSetup{host, rect, caption, upBitmap, downBitmap, index};
  if (tableTaken_) {
    table_.Add(buttonSetup);
    return;
  }
  tableTaken_ = true;
  // The table is not owned by the dialog, so its callback checks that the dialog still exists.
  QPointer<CSkinDialog> self(this);
  table_.Create([self](int32_t i) { if (self) self->ButtonPressed(i); }, nullptr, buttonSetup);
}

void CSkinDialog::CloseSoon() {
  // With this as context, the timer does nothing if the dialog is destroyed first.
  QTimer::singleShot(CLOSE_DELAY_MS, this, [this] { accept(); });
}
