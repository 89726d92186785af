/*
 * Runs one dialog for both pitch and length, with the differences held in a SliderValueLayout. The
 * spin box and the slider update each other, and value_ takes the number only when the button is
 * pressed, so the Run functions can return Value() without checking how the dialog closed.
 */
#include "tonesmith/ui/SliderValueDlg.h"

#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

#include "tonesmith/EffectSettings.h"

// The offset of 1200 moves -1200 to 1200 onto slider positions 0 to 2400, so -300 cents stands at
// 900.
const SliderValueLayout PITCH_LAYOUT{"音の高さ設定", "セント", MIN_PITCH, MAX_PITCH, 1200, 0};
const SliderValueLayout LENGTH_LAYOUT{"音の長さ設定", "％", MIN_LENGTH, MAX_LENGTH, 0, 0};

CSliderValueDlg::CSliderValueDlg(QWidget* parent, const SliderValueLayout& layout, int32_t value)
    : CSkinDialog(layout.caption, 365, 140, parent, TONESMITH_DIALOG_COLOURS), layout_(layout), value_(value) {
  upDown_ = new QSpinBox(this);
  upDown_->setRange(layout.low, layout.high);
  upDown_->setValue(value);
  upDown_->setGeometry(20, 20, 90, 26);
  AddLabel(layout.unit, 118, 24);

  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setRange(layout.low + layout.sliderOffset, layout.high + layout.sliderOffset);
  slider_->setValue(value + layout.sliderOffset);
  slider_->setGeometry(20, 60, 330, 26);

  // Connected after both controls have their first values, so the set-up triggers neither handler.
  connect(slider_, &QSlider::valueChanged, this, [this](int position) {
    // Blocks the other control's signal, or each change would be sent back to the control it came
    // from.
    const QSignalBlocker block(upDown_);
    upDown_->setValue(position - layout_.sliderOffset);
  });
  connect(upDown_, &QSpinBox::valueChanged, this, [this](int number) {
    const QSignalBlocker block(slider_);
    slider_->setValue(number + layout_.sliderOffset);
  });
  const SkinDialogButton update[] = {TonesmithButton(layout.buttonIndex, {250, 100, 353, 130}, UPDATE_CAPTION)};
  AddButtons(update);
}

void CSliderValueDlg::OnButton(int32_t index) {
  if (index != layout_.buttonIndex) return;
  // The edit and the slider follow each other at every step, so either holds the value.
  value_ = upDown_->value();
  CloseLater(Accepted);
}

int32_t RunPitchDialog(QWidget* parent, int32_t cents) {
  CSliderValueDlg dialog(parent, PITCH_LAYOUT, cents);
  dialog.exec();
  return dialog.Value();
}

int32_t RunLengthDialog(QWidget* parent, int32_t percent) {
  CSliderValueDlg dialog(parent, LENGTH_LAYOUT, percent);
  dialog.exec();
  return dialog.Value();
}
