/*
 * Lists the wave files of the library folder and turns the selected row into a full path. The
 * double click and the button both go through Choose before they close the dialog.
 */
#include "tonesmith/ui/SoundLibraryDlg.h"

#include <QListWidget>

#include "common/FileList.h"
#include "common/PathUtil.h"
#include "platform/qt/QtText.h"

CSoundLibraryDlg::CSoundLibraryDlg(QWidget* parent, const std::string& dataFolder)
    : CSkinDialog("ライブラリ", 205, 430, parent, TONESMITH_DIALOG_COLOURS), folder_(JoinPath(dataFolder, "Library")) {
  list_ = new QListWidget(this);
  list_->setGeometry(10, 10, 185, 370);
  CFileList files(folder_, "*.wav", false);
  for (int i = 0; i < files.Count(); ++i) list_->addItem(platform::ToQString(files.Name(i)));
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
    Choose();
    accept();
  });
  const SkinDialogButton load[] = {TonesmithButton(0, {50, 390, 153, 420}, "     読   込")};
  AddButtons(load);
}

void CSoundLibraryDlg::Choose() {
  const int row = list_->currentRow();
  // The row is -1 when nothing is selected; chosen_ then stays empty, which the opener takes as no
  // choice.
  if (row < 0) return;
  auto name = platform::FromQString(list_->item(row)->text());
  if (name) chosen_ = JoinPath(folder_, *name);
}

void CSoundLibraryDlg::OnButton(int32_t) {
  Choose();
  CloseLater(Accepted);
}
