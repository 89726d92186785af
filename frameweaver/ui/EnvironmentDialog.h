#pragma once
// The environment settings (dialog 138, "環境設定"): the outside MP3 tool and the server
// conversion switch. The tool path is changed in the settings block as soon as it is chosen
// or cleared, however the dialog closes; the switch changes only with OK.

#include "common/skin/SkinDialog.h"
#include "frameweaver/project/FrameweaverSettings.h"

class QCheckBox;
class QLineEdit;

class CEnvironmentDialog : public CSkinDialog {
 public:
  enum Button : int32_t { BUTTON_OK = 0, BUTTON_CHOOSE = 1, BUTTON_CLEAR = 2 };

  CEnvironmentDialog(FrameweaverSettings& settings, QWidget* parent = nullptr);

  // Opens the dialog modally; true when it closed with OK.
  static bool Run(FrameweaverSettings& settings, QWidget* parent);

 protected:
  void OnButton(int32_t index) override;

 private:
  void ChooseTool();
  void SetToolPath(const std::string& path);

  FrameweaverSettings& settings_;
  QLineEdit* path_;
  QCheckBox* server_;
};
