#include "tonesmith/ui/SetupDlg.h"

#include <QLineEdit>

#include "common/PathField.h"
#include "frameweaver/output/ToolRunner.h"
#include "platform/qt/QtText.h"
#include "platform/qt/ReadOnlyField.h"
#include "platform/ui/Ui.h"
#include "tonesmith/TonesmithSetup.h"

namespace {

enum SetupButton { UPDATE_BUTTON = 0, BROWSE_BUTTON = 1 };
constexpr int32_t BROWSE_UP_BITMAP = 137;
constexpr int32_t BROWSE_DOWN_BITMAP = 136;

}  // namespace

CSetupDlg::CSetupDlg(QWidget* parent, const std::string& mp3ProgramPath)
    : CSkinDialog("環境設定", 500, 140, parent, TONESMITH_DIALOG_COLOURS), path_(mp3ProgramPath) {
  AddLabel("MP3リンクプログラム", 10, 18);
  field_ = new QLineEdit(platform::ToQString(path_), this);
  platform::ShowAsReadOnly(*field_);
  field_->setGeometry(150, 12, 280, 26);
  const SkinDialogButton buttons[] = {
      TonesmithButton(UPDATE_BUTTON, {200, 100, 303, 130}, UPDATE_CAPTION),
      {BROWSE_BUTTON, BROWSE_UP_BITMAP, BROWSE_DOWN_BITMAP, {440, 10, 484, 40}, "参照"},
  };
  AddButtons(buttons);
}

void CSetupDlg::OnButton(int32_t index) {
  if (index == UPDATE_BUTTON) {
    CloseLater(Accepted);
    return;
  }
  // Programs on Linux have no ".exe": any file may be the tool.
  auto chosen = platform::CurrentUi().OpenFileDialog({"", MP3_TOOL_FILTER, ""});
  // "setup.ini" keeps only the start of the path: a longer one would come back as the name
  // of some other file.
  if (!chosen || chosen->path.empty() || !CheckPathFits(chosen->path, MP3_PATH_STORED_BYTES)) return;
  path_ = chosen->path;
  field_->setText(platform::ToQString(path_));
}
