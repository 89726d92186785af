// The main window's three plays: the source, the result and the range of the source that the
// range dialog asks for. One plays at a time; the end of a play comes from the feeder thread
// and is carried to the window thread before it touches a button.

#include <QEvent>
#include <QMetaObject>

#include "common/skin/SkinButtonBar.h"
#include "platform/qt/QtWaveOutNotices.h"
#include "tonesmith/TonesmithMessages.h"
#include "tonesmith/ui/AreaDlg.h"
#include "tonesmith/ui/TonesmithDlg.h"
#include "tonesmith/ui/TonesmithSkin.h"
#include "tonesmith/ui/WindowMessages.h"

bool CTonesmithDlg::event(QEvent* event) {
  switch (static_cast<int>(event->type())) {
    case UM_PLAY_RANGE:
      PlayRange();
      return true;
    case UM_STOP_PLAY:
      StopRange();
      return true;
    default:
      return QDialog::event(event);
  }
}

void CTonesmithDlg::SetPlayCaption(int32_t button, bool playing) {
  CSkinButtonBar::WindowTable().SetCaption(button, playing ? STOP_CAPTION : PLAY_CAPTION);
}

void CTonesmithDlg::TogglePlay(bool result) {
  if (!source_) return;
  bool& mine = result ? resultPlaying_ : sourcePlaying_;
  const bool other = result ? sourcePlaying_ : resultPlaying_;
  const int32_t button = result ? PLAY_RESULT_BUTTON : PLAY_SOURCE_BUTTON;
  if (other) {
    ShowTonesmithMessage(TS_MSG_PLAYING);
    return;
  }
  if (mine) {
    if (player_) player_->Stop();
    mine = false;
    SetPlayCaption(button, false);
    return;
  }
  if (result) WaitForResult();  // the result of the settings the user sees, not an older one
  const CWaveSound* sound = result ? Result() : Source();
  if (!sound) return;
  SetPlayCaption(button, true);
  mine = true;
  rangePlaying_ = false;
  if (!StartPlay(*sound, 0, 0)) {
    mine = false;
    SetPlayCaption(button, false);
  }
}

void CTonesmithDlg::PlayRange() {
  if (sourcePlaying_ || !source_) return;
  if (resultPlaying_) {
    ShowTonesmithMessage(TS_MSG_PLAYING);
    // The dialog's button went to "stop" when it asked; nothing plays for it.
    if (rangeDialog_) rangeDialog_->PlayEnded();
    return;
  }
  if (!rangeDialog_) return;
  sourcePlaying_ = true;
  rangePlaying_ = true;
  if (!StartPlay(*source_, rangeDialog_->Start(), rangeDialog_->End())) {
    sourcePlaying_ = false;
    rangePlaying_ = false;
    rangeDialog_->PlayEnded();
  }
}

void CTonesmithDlg::StopRange() {
  if (!sourcePlaying_ || !rangePlaying_) return;
  if (player_) player_->Stop();
  sourcePlaying_ = false;
  rangePlaying_ = false;
}

bool CTonesmithDlg::StartPlay(const CWaveSound& sound, uint32_t start, uint32_t end) {
  player_.reset();  // the previous play's buffer is freed only after its player
  playBuffer_ = MakePlayBuffer(sound, start, end);
  if (!playBuffer_) return false;
  const uint64_t serial = ++playSerial_;
  SoundPlayerParams params;
  params.window = platform::QueuedWaveOutNotices(this, [this, serial](platform::WaveOutBuffer* buffer) {
    if (serial == playSerial_ && player_) player_->BufferDone(buffer);
  });
  params.format = playBuffer_->format;
  params.samples = playBuffer_->samples.data();
  params.totalFrames = playBuffer_->totalFrames;
  params.clock = clock_;
  params.progress = [this, serial](uint32_t fed, uint32_t total) {
    if (fed < total) return;
    QMetaObject::invokeMethod(this, [this, serial] { PlayEnded(serial); }, Qt::QueuedConnection);
  };
  player_ = std::make_unique<CSoundPlayer>(std::move(params));
  return player_->Start();
}

void CTonesmithDlg::PlayEnded(uint64_t serial) {
  if (serial != playSerial_) return;
  if (resultPlaying_) {
    resultPlaying_ = false;
    SetPlayCaption(PLAY_RESULT_BUTTON, false);
  }
  if (sourcePlaying_) {
    sourcePlaying_ = false;
    if (rangePlaying_) {
      if (rangeDialog_) rangeDialog_->PlayEnded();
    } else {
      SetPlayCaption(PLAY_SOURCE_BUTTON, false);
    }
    rangePlaying_ = false;
  }
}
