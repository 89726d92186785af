#pragma once
// "環境設定": the MP3 program, changed only through "参照" (typed text is not taken).

#include <string>

#include "tonesmith/ui/TonesmithSkin.h"

class QLineEdit;

class CSetupDlg : public CSkinDialog {
 public:
  CSetupDlg(QWidget* parent, const std::string& mp3ProgramPath);

  const std::string& Mp3ProgramPath() const { return path_; }
  QLineEdit* PathField() const { return field_; }

 protected:
  void OnButton(int32_t index) override;

 private:
  std::string path_;
  QLineEdit* field_;
};
