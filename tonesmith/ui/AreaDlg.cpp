/*
 * Lets the user mark a range on a picture of the sound: the view's press callback fixes one end,
 * the release callback the other, and the caller reads the outcome through Start and End. The play
 * button flips playing_ and posts an event to the main window, and PlayEnded sets flag and caption
 * back.
 */
#include "tonesmith/ui/AreaDlg.h"

#include <QCoreApplication>
#include <QEvent>

#include <utility>

#include "common/ClassMessage.h"
#include "tonesmith/ui/WavePicture.h"
#include "tonesmith/ui/WindowMessages.h"

void CAreaDlg::ErrorMsg(int code) {
  ShowClassMessage("CAreaDlg::ErrorMsg", {{1, "再生中です。"}}, code);
}

CAreaDlg::CAreaDlg(QWidget* mainWindow, const CWaveSound& source, uint32_t start, uint32_t end)
    : CSkinDialog("音の範囲", 420, 170, mainWindow, TONESMITH_DIALOG_COLOURS),
      mainWindow_(mainWindow),
      start_(start),
      end_(end) {
  const SkinDialogButton buttons[] = {
      TonesmithButton(UPDATE_BUTTON, {170, 130, 273, 160}, UPDATE_CAPTION),
      TonesmithButton(PLAY_BUTTON, {10, 130, 113, 160}, PLAY_CAPTION),
  };
  AddButtons(buttons);
  CWavePicture& views = CWavePicture::Instance();
  auto* host = new CSkinStatic(this);
  view_ = views.AddView(*host, {10, 10, 410, 110}, [this](uint32_t f) { Pressed(f); },
                        [this](uint32_t f) { Released(f); });
  views.SetBackground(view_, CWavePicture::VIEW_BACKGROUND);
  const WaveFormat& format = source.Format();
  views.SetSound(view_, source.Samples(), source.Frames(), format.channels,
                 format.bits_per_sample);
  views.AddMark(view_, start, end, RANGE_COLOUR);
  views.RedrawAll();
  views.ShowAll();
}

CAreaDlg::~CAreaDlg() {
  if (view_ >= 0) CWavePicture::Instance().RemoveView(view_);
}

// Both ends go to the same snapped frame, so the range is empty until the release; the old mark
// stays drawn until Released removes it.
void CAreaDlg::Pressed(uint32_t frame) { start_ = end_ = CWavePicture::Instance().Snap(view_, frame); }

void CAreaDlg::Released(uint32_t frame) {
  CWavePicture& views = CWavePicture::Instance();
  views.RemoveMark(view_, RANGE_COLOUR);
  end_ = views.Snap(view_, frame);
  // A click, or a drag whose ends snap to one frame, leaves an empty range; the redraw wipes the
  // old mark.
  if (end_ == start_) {
    views.Redraw(view_);
    views.Show(view_);
    return;
  }
  // A drag to the left arrives reversed: pressed at 900 and released at 300 becomes 300 to 900.
  if (end_ < start_) std::swap(start_, end_);
  views.AddMark(view_, start_, end_, RANGE_COLOUR);
  views.RedrawAll();
  views.Show(view_);
}

void CAreaDlg::OnButton(int32_t index) {
  if (index == UPDATE_BUTTON) {
    if (playing_) {
      ErrorMsg(1);
      return;
    }
    CloseLater(Accepted);
    return;
  }
  if (index != PLAY_BUTTON || !mainWindow_) return;
  playing_ = !playing_;
  Buttons().SetCaption(PLAY_BUTTON, playing_ ? STOP_CAPTION : PLAY_CAPTION);
  // The event is queued and owned by Qt from here on, so it must be on the heap.
  QCoreApplication::postEvent(mainWindow_,
                              new QEvent(static_cast<QEvent::Type>(playing_ ? UM_PLAY_RANGE : UM_STOP_PLAY)));
}

void CAreaDlg::PlayEnded() {
  playing_ = false;
  Buttons().SetCaption(PLAY_BUTTON, PLAY_CAPTION);
}
