#pragma once
// The output settings (dialog 133, "出力設定"): stage size, target kind and background
// colour. OK gives back all six values; closing any other way leaves them as they came.

#include <optional>

#include "common/skin/SkinDialog.h"
#include "frameweaver/project/OutputSettings.h"

class QComboBox;

class COutputSettingsDialog : public CSkinDialog {
 public:
  enum Button : int32_t { BUTTON_OK = 0, BUTTON_COLOUR = 1 };

  COutputSettingsDialog(const OutputSettings& settings, QWidget* parent = nullptr);

  // The values OK took; the values the dialog opened with until then.
  const OutputSettings& Result() const { return result_; }

  // Opens the dialog modally; the new values after OK, nothing otherwise.
  static std::optional<OutputSettings> Run(const OutputSettings& settings, QWidget* parent);

 protected:
  void OnButton(int32_t index) override;

 private:
  void ChooseColour();
  void TakeChoices();

  OutputSettings result_;
  uint32_t colour_;
  QComboBox* stage_;
  QComboBox* target_;
};
