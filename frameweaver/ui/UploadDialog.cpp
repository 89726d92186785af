/*
 * Runs a modal dialog, built on the stack, that asks for an upload kind and returns its row. The
 * OK callback writes the choice into a local variable and closes the dialog shortly afterwards.
 */
#include "frameweaver/ui/UploadDialog.h"

#include <QComboBox>
#include <QDialog>
#include <QTimer>

#include "common/skin/SkinButtonBar.h"
#include "frameweaver/project/OutputKind.h"
#include "frameweaver/ui/DialogBitmaps.h"
#include "platform/qt/QtText.h"
#include "platform/ui/Ui.h"

namespace {

// Combo rows count from 0, so the AVI row is one below OUTPUT_AVI.
constexpr int AVI_ROW = OUTPUT_AVI - 1;

}  // namespace

int ChooseUploadKind(QWidget* parent) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("UploadDialog"));
  dialog.setWindowTitle(platform::ToQString(UPLOAD_DIALOG_TITLE));
  dialog.setFixedSize(300, 135);
  auto* kinds = new QComboBox(&dialog);
  kinds->setObjectName(QStringLiteral("c1037"));
  kinds->setGeometry(50, 40, 200, 24);
  for (const OutputKindRow& row : OutputKinds()) kinds->addItem(platform::ToQString(row.text));
  kinds->setCurrentIndex(0);
  auto* host = new CSkinStatic(&dialog);
  host->setObjectName(QStringLiteral("c1035"));
  int chosen = -1;
  SkinButtonSetup ok{host, SkinRect{100, 90, 200, 120}, "", OK_UP_BITMAP, OK_DOWN_BITMAP, 0};
  CSkinButtonBar::DialogTable().Create(
      [&](int32_t) {
        if (kinds->currentIndex() == AVI_ROW) {
          platform::CurrentUi().ShowMessage(AVI_NOT_FOR_PHONES_MESSAGE, platform::MessageStyle::Ok);
          return;
        }
        // The row is stored at the press, but counts only if the dialog ends accepted: closing the
        // window within the 100 ms still returns -1.
        chosen = kinds->currentIndex();
        QTimer::singleShot(100, &dialog, &QDialog::accept);
      },
      [](int32_t) {}, ok);
  int result = dialog.exec() == QDialog::Accepted ? chosen : -1;
  // The callback refers to locals of this function, so the table is emptied before they go out of
  // scope.
  CSkinButtonBar::DialogTable().FreeAll();
  return result;
}
