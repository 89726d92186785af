/*
 * Edits the repeat count and pattern in a private copy of the settings. The copy changes only in
 * OnButton, so a cancelled dialog returns the settings it was given.
 */
#include "tonesmith/ui/RepeatDlg.h"

#include <QComboBox>
#include <QSpinBox>

#include "platform/qt/QtText.h"

CRepeatDlg::CRepeatDlg(QWidget* parent, const EffectSettings& settings)
    : CSkinDialog("繰り返し指定", 315, 140, parent, TONESMITH_DIALOG_COLOURS), settings_(settings) {
  AddLabel("繰り返し回数", 20, 24);
  count_ = new QSpinBox(this);
  count_->setRange(MIN_REPEAT_COUNT, MAX_REPEAT_COUNT);
  // The spin box clamps to its range, so the range must be set first; a stored 9 would show as 6.
  count_->setValue(settings.repeat_count);
  count_->setGeometry(130, 20, 60, 26);

  patterns_ = new QComboBox(this);
  int matching = -1;  // a pattern no row has (from an odd "setup.ini") selects none
  for (const RepeatPatternRow& row : REPEAT_PATTERNS) {
    if (row.pattern == settings.repeat_pattern) matching = patterns_->count();
    patterns_->addItem(platform::ToQString(row.label));
  }
  patterns_->setCurrentIndex(matching);
  patterns_->setGeometry(20, 58, 270, 28);
  const SkinDialogButton update[] = {TonesmithButton(0, {200, 100, 303, 130}, UPDATE_CAPTION)};
  AddButtons(update);
}

void CRepeatDlg::OnButton(int32_t) {
  settings_.repeat_count = count_->value();
  const int row = patterns_->currentIndex();
  // With no row selected, the pattern passed in is kept.
  if (row >= 0) settings_.repeat_pattern = REPEAT_PATTERNS[row].pattern;
  CloseLater(Accepted);
}
