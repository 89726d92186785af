#pragma once
// "ライブラリ": the "*.wav" files of the data folder's "Library"; a double click or
// "     読   込" closes with the chosen file's path (empty when none is chosen).

#include <string>

#include "tonesmith/ui/TonesmithSkin.h"

class QListWidget;

class CSoundLibraryDlg : public CSkinDialog {
 public:
  CSoundLibraryDlg(QWidget* parent, const std::string& dataFolder);

  const std::string& ChosenPath() const { return chosen_; }
  QListWidget* List() const { return list_; }

 protected:
  void OnButton(int32_t index) override;

 private:
  void Choose();

  std::string folder_;
  std::string chosen_;
  QListWidget* list_;
};
