#pragma once
// The material library (dialog 137, "素材ライブラリ"): the pictures and sounds of the
// program folder's "Library" in a sorted list. OK or a double click gives the selected name
// (relative to that folder), cancel the empty text.

#include <string>

#include "common/skin/SkinDialog.h"

class QListWidget;

class CMaterialLibraryDialog : public CSkinDialog {
 public:
  enum Button : int32_t { BUTTON_OK = 0, BUTTON_CANCEL = 1 };

  explicit CMaterialLibraryDialog(const std::string& programFolder, QWidget* parent = nullptr);

  // Code page 932; empty until OK or a double click chose a line.
  const std::string& ChosenName() const { return chosen_; }

  // Opens the dialog modally and gives the chosen name, or the empty text.
  static std::string Run(const std::string& programFolder, QWidget* parent);

 protected:
  void OnButton(int32_t index) override;

 private:
  void TakeSelection();

  std::string chosen_;
  QListWidget* list_;
};
