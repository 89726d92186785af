#pragma once
// "繰り返し指定": the repeat count (1 to 6) and the repeat pattern.

#include "tonesmith/EffectSettings.h"
#include "tonesmith/ui/TonesmithSkin.h"

class QComboBox;
class QSpinBox;

class CRepeatDlg : public CSkinDialog {
 public:
  CRepeatDlg(QWidget* parent, const EffectSettings& settings);

  // The settings with the dialog's count and pattern when "     更  新" was pressed.
  const EffectSettings& Settings() const { return settings_; }
  QSpinBox* Count() const { return count_; }
  QComboBox* Patterns() const { return patterns_; }

 protected:
  void OnButton(int32_t index) override;

 private:
  EffectSettings settings_;
  QSpinBox* count_;
  QComboBox* patterns_;
};
