#pragma once
// A value set by an edit with its up-down control and by a slider that follow each other:
// the pitch dialog (cents, the slider running from 0 at -1200) and the length dialog
// (percent). "     更  新" takes the value and closes; any other way out keeps the value
// the dialog was opened with.

#include <cstdint>

#include "tonesmith/ui/TonesmithSkin.h"

class QSlider;
class QSpinBox;

struct SliderValueLayout {
  const char* caption;
  const char* unit;
  int32_t low;           // the up-down control's range
  int32_t high;
  int32_t sliderOffset;  // slider position = value + sliderOffset
  int32_t buttonIndex;
};

class CSliderValueDlg : public CSkinDialog {
 public:
  CSliderValueDlg(QWidget* parent, const SliderValueLayout& layout, int32_t value);

  int32_t Value() const { return value_; }
  QSlider* Slider() const { return slider_; }
  QSpinBox* UpDown() const { return upDown_; }

 protected:
  void OnButton(int32_t index) override;

 private:
  SliderValueLayout layout_;
  int32_t value_;
  QSlider* slider_;
  QSpinBox* upDown_;
};

// "音の高さ設定": -1200 to 1200 cents.
int32_t RunPitchDialog(QWidget* parent, int32_t cents);
// "音の長さ設定": 50 to 200 percent.
int32_t RunLengthDialog(QWidget* parent, int32_t percent);

// The layouts, for the window tests.
extern const SliderValueLayout PITCH_LAYOUT;
extern const SliderValueLayout LENGTH_LAYOUT;
