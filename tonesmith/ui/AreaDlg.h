#pragma once
// "音の範囲": the source shown in view 2, on which pressing and releasing the mouse select a
// range snapped to zero samples, marked in green. Its play button asks the main window to
// play or stop the range; "     更  新" closes unless the range is playing. View 2 is
// removed however the dialog closes.

#include <QPointer>

#include <cstdint>

#include "common/WaveSound.h"
#include "tonesmith/ui/TonesmithSkin.h"

class CAreaDlg : public CSkinDialog {
 public:
  static constexpr uint32_t RANGE_COLOUR = 0x0000FF00;  // RGB(0, 255, 0)
  enum Button { UPDATE_BUTTON = 0, PLAY_BUTTON = 1 };

  // The main window receives the play and stop messages.
  CAreaDlg(QWidget* mainWindow, const CWaveSound& source, uint32_t start, uint32_t end);
  ~CAreaDlg() override;

  uint32_t Start() const { return start_; }
  uint32_t End() const { return end_; }
  int32_t ViewIndex() const { return view_; }
  // The main window ends a range play: the button reads "     再  生" again.
  void PlayEnded();

  static void ErrorMsg(int code);

 protected:
  void OnButton(int32_t index) override;

 private:
  void Pressed(uint32_t frame);
  void Released(uint32_t frame);

  QPointer<QWidget> mainWindow_;
  uint32_t start_;
  uint32_t end_;
  int32_t view_ = -1;
  bool playing_ = false;
};
