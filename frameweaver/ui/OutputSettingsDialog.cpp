/*
 * Edits the output settings on a copy, so the caller's values stay untouched. Until OK, the
 * choices live in the two combo boxes and colour_; TakeChoices then writes them into result_,
 * which Run returns only for an accepted dialog.
 */
#include "frameweaver/ui/OutputSettingsDialog.h"

#include <QComboBox>
#include <QTimer>

#include "frameweaver/project/ProjectTables.h"
#include "platform/qt/QtText.h"
#include "platform/ui/Ui.h"

namespace {

constexpr int COLOUR_DIALOG_DELAY_MS = 100;

const SkinDialogButton SETTINGS_BUTTONS[] = {
    {COutputSettingsDialog::BUTTON_OK, 189, 188, {150, 100, 250, 130}},
    {COutputSettingsDialog::BUTTON_COLOUR, 179, 180, {150, 50, 194, 80}},
};

}  // namespace

COutputSettingsDialog::COutputSettingsDialog(const OutputSettings& settings, QWidget* parent)
    : CSkinDialog("出力設定", 399, 146, parent), result_(settings), colour_(settings.bg_color) {
  AddPanel(190, {0, 0, 399, 146});

  stage_ = new QComboBox(this);
  stage_->setObjectName(QStringLiteral("stageSize"));
  stage_->setGeometry(150, 14, 230, 24);
  // Rows are added in table order, so a combo index is also the table row: StageRowOf supplies it
  // here and TakeStageRow reads it back on OK. The target combo works the same way.
  for (const StageSize& row : StageSizes()) stage_->addItem(platform::ToQString(row.text));
  stage_->setCurrentIndex(StageRowOf(settings.stage_width, settings.stage_height));

  target_ = new QComboBox(this);
  target_->setObjectName(QStringLiteral("targetKind"));
  target_->setGeometry(262, 53, 118, 24);
  for (const Carrier& row : Carriers()) target_->addItem(platform::ToQString(row.text), row.code);
  target_->setCurrentIndex(CarrierRowOf(settings.carrier));

  AddButtons(SETTINGS_BUTTONS);
}

void COutputSettingsDialog::OnButton(int32_t index) {
  if (index == BUTTON_COLOUR) {
    // The delay lets the button handler return before the colour dialog opens. With this as the
    // timer's context, the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(COLOUR_DIALOG_DELAY_MS, this, [this] { ChooseColour(); });
  } else if (index == BUTTON_OK) {
    TakeChoices();
    CloseLater(Accepted);
  }
}

void COutputSettingsDialog::ChooseColour() {
  // The colour dialog starts at the colour the dialog has, which a cancel keeps.
  if (auto colour = platform::CurrentUi().ChooseColour(colour_)) colour_ = *colour;
}

void COutputSettingsDialog::TakeChoices() {
  TakeStageRow(result_, stage_->currentIndex());
  TakeCarrierRow(result_, target_->currentIndex());
  // The colour is kept apart from result_ until here, so a colour picked without a later OK is
  // lost.
  result_.bg_color = colour_;
}

std::optional<OutputSettings> COutputSettingsDialog::Run(const OutputSettings& settings, QWidget* parent) {
  COutputSettingsDialog dialog(settings, parent);
  if (dialog.exec() != Accepted) return std::nullopt;
  return dialog.Result();
}
