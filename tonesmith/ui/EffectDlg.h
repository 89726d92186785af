#pragma once
// "エフェクト": the equaliser, reverb and special-effect rows, each list opening on the row
// whose values all equal the current settings (none when no row does).

#include "tonesmith/EffectSettings.h"
#include "tonesmith/ui/TonesmithSkin.h"

class QComboBox;

class CEffectDlg : public CSkinDialog {
 public:
  CEffectDlg(QWidget* parent, const EffectSettings& settings);

  const EffectSettings& Settings() const { return settings_; }
  QComboBox* Equaliser() const { return equaliser_; }
  QComboBox* Reverb() const { return reverb_; }
  QComboBox* Special() const { return special_; }

 protected:
  void OnButton(int32_t index) override;

 private:
  EffectSettings settings_;
  QComboBox* equaliser_;
  QComboBox* reverb_;
  QComboBox* special_;
};
