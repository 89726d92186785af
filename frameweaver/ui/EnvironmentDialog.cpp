/*
 * Shows the settings block in a path field and a checkbox, and writes changes back through the
 * reference it keeps, so the block must outlive the dialog. Presses reach OnButton under the
 * numbers in the button table; choosing and clearing both end in SetToolPath, the one place here
 * that writes the path.
 */
#include "frameweaver/ui/EnvironmentDialog.h"

#include <QCheckBox>
#include <QLineEdit>

#include "common/FixedText.h"
#include "common/PathField.h"
#include "platform/qt/QtText.h"
#include "platform/qt/ReadOnlyField.h"
#include "platform/ui/Ui.h"

namespace {

// Rectangles are left, top, right, bottom: OK runs from x 170 to 270, so it is 100 pixels wide.
const SkinDialogButton ENVIRONMENT_BUTTONS[] = {
    {CEnvironmentDialog::BUTTON_OK, 189, 188, {170, 200, 270, 230}},
    {CEnvironmentDialog::BUTTON_CHOOSE, 178, 177, {275, 55, 319, 85}},
    {CEnvironmentDialog::BUTTON_CLEAR, 205, 206, {40, 200, 140, 230}},
};

// The tool is a program: on Linux it has no ".exe", so programs of any name are offered too.
const platform::FileDialogRequest TOOL_DIALOG{"", "プログラム|*|exe files|*.exe|", ""};

}  // namespace

CEnvironmentDialog::CEnvironmentDialog(FrameweaverSettings& settings, QWidget* parent)
    : CSkinDialog("環境設定", 328, 245, parent), settings_(settings) {
  AddPanel(207, {0, 0, 328, 245});

  path_ = new QLineEdit(this);
  path_->setObjectName(QStringLiteral("toolPath"));
  platform::ShowAsReadOnly(*path_);
  path_->setGeometry(14, 58, 255, 24);
  path_->setText(platform::ToQString(FixedText(settings_.mp3_tool_path)));

  server_ = new QCheckBox(platform::ToQString("サーバー変換を利用する"), this);
  server_->setObjectName(QStringLiteral("serverConversion"));
  server_->setGeometry(14, 120, 300, 24);
  // Only 1 counts as on; a stored 2 shows unchecked, and OK then writes 0.
  server_->setChecked(settings_.server_convert == 1);

  AddButtons(ENVIRONMENT_BUTTONS);
}

void CEnvironmentDialog::OnButton(int32_t index) {
  switch (index) {
    case BUTTON_CHOOSE:
      ChooseTool();
      break;
    case BUTTON_CLEAR:
      SetToolPath("");
      break;
    case BUTTON_OK:
      settings_.server_convert = server_->isChecked() ? 1 : 0;
      CloseLater(Accepted);
      break;
    default:
      break;
  }
}

void CEnvironmentDialog::ChooseTool() {
  auto chosen = platform::CurrentUi().OpenFileDialog(TOOL_DIALOG);
  // A cancelled choice or a path that fails the fit check leaves the old path in place.
  if (chosen && CheckPathFits(chosen->path)) SetToolPath(chosen->path);
}

void CEnvironmentDialog::SetToolPath(const std::string& path) {
  SetFixedText(settings_.mp3_tool_path, path);
  // Read back from the block, so the field shows what was stored rather than what was passed in.
  path_->setText(platform::ToQString(FixedText(settings_.mp3_tool_path)));
}

bool CEnvironmentDialog::Run(FrameweaverSettings& settings, QWidget* parent) {
  CEnvironmentDialog dialog(settings, parent);
  return dialog.exec() == Accepted;
}
