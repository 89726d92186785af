#pragma once
// The movie preview in place of the Flash control: the automation calls the main window
// relies on (Movie, BackgroundColor, TotalFrames, FrameNum, Play, StopPlay, GotoFrame), the
// movie played at its own frame rate and looping like the control, its picture scaled to
// the widget keeping its proportions (the rest in the background colour), and its event
// sounds on the sound device from the frame that starts them.

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "frameweaver/swfplayer/SwfPlayer.h"
#include "frameweaver/swfplayer/SwfSoundMixer.h"

class SwfPlayerWidget : public QWidget {
 public:
  explicit SwfPlayerWidget(QWidget* parent = nullptr,
                           platform::WaveOutDriver& audio = platform::CurrentWaveOutDriver());
  ~SwfPlayerWidget() override;

  // Loads a movie (a program path) and plays it from frame 0; a file that is not a movie
  // leaves the preview empty, as the control did.
  void Movie(const std::string& path);
  // Shows a movie opened elsewhere (opening a large movie is best left to a worker thread);
  // none leaves the preview empty.
  void Movie(std::unique_ptr<SwfPlayer> player);
  // 0xRRGGBB: the colour behind and around the movie, in place of the movie's own.
  void BackgroundColor(uint32_t rrggbb);
  int32_t TotalFrames() const;
  int32_t FrameNum() const;
  // Plays from the frame shown; when that frame was gone to (or is a new movie's first), its
  // sounds start too, as playing into it would start them.
  void Play();
  void StopPlay();
  // Stops playing (and every sound) and shows the frame, 0-based.
  void GotoFrame(int32_t frame);

  bool IsPlaying() const { return timer_.isActive(); }
  bool HasMovie() const { return player_ != nullptr; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Tick();
  // Moves on to frame, starting the sounds of every frame passed on the way.
  void AdvanceTo(int32_t frame);
  void StartSoundsOf(int32_t frame);
  QImage CurrentPicture();

  std::unique_ptr<SwfPlayer> player_;
  std::optional<uint32_t> background_;  // COLORREF
  QTimer timer_;
  QElapsedTimer clock_;
  int32_t playStartFrame_ = 0;
  bool frameSoundsDue_ = false;  // the frame shown was gone to: its sounds start with the next Play
  SwfSoundMixer sounds_;
  std::map<int32_t, std::shared_ptr<const PcmSound>> decoded_;  // by the sound's definition key
  size_t decodedBytes_ = 0;
  QImage picture_;
  int32_t pictureFrame_ = -1;
};
