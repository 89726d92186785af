#include "tonesmith/ui/SoundLibraryDlg.h"

#include <QListWidget>

#include "common/FileList.h"
#include "common/PathUtil.h"
#include "platform/qt/QtText.h"

CSoundLibraryDlg::CSoundLibraryDlg(QWidget* parent, const std::string& workFolder)
    : CSkinDialog(parent, "ライブラリ", 205, 430), folder_(JoinPath(workFolder, "Library")) {
  list_ = new QListWidget(this);
  list_->setGeometry(10, 10, 185, 370);
  CFileList files(folder_, "*.wav", false);
  for (int i = 0; i < files.Count(); ++i) list_->addItem(platform::ToQString(files.Name(i)));
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
    Choose();
    accept();
  });
  AddSkinButton(0, {50, 390, 153, 420}, "     読   込");
}

void CSoundLibraryDlg::Choose() {
  const int row = list_->currentRow();
  if (row < 0) return;
  auto name = platform::FromQString(list_->item(row)->text());
  if (name) chosen_ = JoinPath(folder_, *name);
}

void CSoundLibraryDlg::ButtonPressed(int32_t) {
  Choose();
  CloseSoon();
}
