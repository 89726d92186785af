/*
 * Fills a list with the library's names and hands back the one the user picks. OK and a double
 * click both go through TakeSelection, the one place that puts a name in chosen_, so closing the
 * window any other way yields the empty text.
 */
#include "frameweaver/ui/MaterialLibraryDialog.h"

#include <QListWidget>

#include "frameweaver/project/MaterialLibrary.h"
#include "platform/qt/QtText.h"

namespace {

const SkinDialogButton LIBRARY_BUTTONS[] = {
    {CMaterialLibraryDialog::BUTTON_OK, 198, 199, {30, 270, 130, 300}},
    {CMaterialLibraryDialog::BUTTON_CANCEL, 201, 200, {140, 270, 240, 300}},
};

}  // namespace

CMaterialLibraryDialog::CMaterialLibraryDialog(const std::string& programFolder, QWidget* parent)
    : CSkinDialog("素材ライブラリ", 270, 312, parent) {
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("library"));
  list_->setGeometry(10, 10, 250, 248);
  for (const std::string& name : MaterialLibraryNames(programFolder)) {
    auto* item = new QListWidgetItem(platform::ToQString(name), list_);
    // The label is converted for display, so the item also keeps the name's original bytes, and
    // TakeSelection returns those without converting back.
    item->setData(Qt::UserRole, QByteArray::fromStdString(name));
  }
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
    TakeSelection();
    accept();
  });
  AddButtons(LIBRARY_BUTTONS);
}

void CMaterialLibraryDialog::TakeSelection() {
  QListWidgetItem* item = list_->currentItem();
  // A current item need not be selected, so both are checked; an empty list has no current item
  // and gives the empty text.
  chosen_ = item != nullptr && item->isSelected() ? item->data(Qt::UserRole).toByteArray().toStdString() : "";
}

void CMaterialLibraryDialog::OnButton(int32_t index) {
  if (index == BUTTON_OK) {
    TakeSelection();
    CloseLater(Accepted);
  } else if (index == BUTTON_CANCEL) {
    chosen_.clear();
    CloseLater(Rejected);
  }
}

std::string CMaterialLibraryDialog::Run(const std::string& programFolder, QWidget* parent) {
  CMaterialLibraryDialog dialog(programFolder, parent);
  dialog.exec();
  return dialog.ChosenName();
}
