#include "tonesmith/ui/RepeatDlg.h"

#include <QComboBox>
#include <QSpinBox>

CRepeatDlg::CRepeatDlg(QWidget* parent, const EffectSettings& settings)
    : CSkinDialog(parent, "繰り返し指定", 315, 140), settings_(settings) {
  PlaceLabel(*this, "繰り返し回数", 20, 24);
  count_ = new QSpinBox(this);
  count_->setRange(MIN_REPEAT_COUNT, MAX_REPEAT_COUNT);
  count_->setValue(settings.repeat_count);
  count_->setGeometry(130, 20, 60, 26);

  patterns_ = new QComboBox(this);
  for (const RepeatPatternRow& row : REPEAT_PATTERNS) {
    patterns_->addItem(Text(row.label));
    if (row.pattern == settings.repeat_pattern) patterns_->setCurrentIndex(patterns_->count() - 1);
  }
  patterns_->setGeometry(20, 58, 270, 28);
  AddSkinButton(0, {200, 100, 303, 130}, UPDATE_CAPTION);
}

void CRepeatDlg::ButtonPressed(int32_t) {
  settings_.repeat_count = count_->value();
  const int row = patterns_->currentIndex();
  if (row >= 0) settings_.repeat_pattern = REPEAT_PATTERNS[row].pattern;
  CloseSoon();
}
