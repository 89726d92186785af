/*
 * Picks effect presets and writes them into a private copy of the settings. The constructor
 * selects in each list the row equal to the current values, and OnButton copies the selected rows
 * into settings_ before it closes the dialog. Closed any other way, Settings() returns what was
 * passed in.
 */
#include "tonesmith/ui/EffectDlg.h"

#include <QComboBox>

#include <span>

#include "platform/qt/QtText.h"

namespace {

// A list of the rows' labels at y, on the first row that matches, or on none.
template <typename Row, typename Matches>
QComboBox* RowList(QWidget& parent, int y, std::span<const Row> rows, Matches matches) {
  auto* list = new QComboBox(&parent);
  int matching = -1;
  for (const Row& row : rows) {
    // The count before the row is added is the row's own index: a match on the third row gives 2.
    // Later matches are ignored.
    if (matching < 0 && matches(row)) matching = list->count();
    list->addItem(platform::ToQString(row.label));
  }
  // Set after the rows are in, because Qt selects the first row added to an empty combo box; -1
  // clears that.
  list->setCurrentIndex(matching);
  list->setGeometry(110, y, 190, 28);
  return list;
}

}  // namespace

CEffectDlg::CEffectDlg(QWidget* parent, const EffectSettings& settings)
    : CSkinDialog("エフェクト", 315, 160, parent, TONESMITH_DIALOG_COLOURS), settings_(settings) {
  AddLabel("イコライザ", 20, 18);
  AddLabel("リバーブ", 20, 52);
  AddLabel("特殊効果", 20, 86);
  equaliser_ = RowList(*this, 12, std::span<const EqualiserPreset>(EQUALISER_PRESETS), [&](const EqualiserPreset& row) {
    return row.first == settings.filter_first && row.second == settings.filter_second &&
           row.kind == settings.filter_kind;
  });
  reverb_ = RowList(*this, 46, std::span<const ReverbPreset>(REVERB_PRESETS), [&](const ReverbPreset& row) {
    return row.delay == settings.reverb_delay && row.gain == settings.reverb_gain &&
           row.taps == settings.reverb_taps;
  });
  special_ = RowList(*this, 80, std::span<const SpecialEffectRow>(SPECIAL_EFFECTS), [&](const SpecialEffectRow& row) {
    return row.reverse == settings.reverse;
  });
  const SkinDialogButton update[] = {TonesmithButton(0, {200, 120, 303, 150}, UPDATE_CAPTION)};
  AddButtons(update);
}

void CEffectDlg::OnButton(int32_t) {
  // Lists are filled in table order, so a list index is also a table index. With no row selected,
  // the custom values stay.
  if (int row = equaliser_->currentIndex(); row >= 0) {
    ApplyEqualiserPreset(settings_, EQUALISER_PRESETS[row]);
  }
  if (int row = reverb_->currentIndex(); row >= 0) ApplyReverbPreset(settings_, REVERB_PRESETS[row]);
  if (int row = special_->currentIndex(); row >= 0) settings_.reverse = SPECIAL_EFFECTS[row].reverse;
  CloseLater(Accepted);
}
