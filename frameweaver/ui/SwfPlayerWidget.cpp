/*
 * Plays an SWF movie in a widget, with picture and sound driven by one timer. Play notes the start
 * frame and starts a clock; Tick works out which frame is due from the elapsed time, and AdvanceTo
 * steps the player there, starting the sounds of each frame on the way. Painting is separate:
 * update asks for a repaint, and CurrentPicture converts the player's frame only when it has
 * changed. frameSoundsDue_ links loading and jumping to the next Play, which starts the sounds of
 * the frame it stands on.
 */
#include "frameweaver/ui/SwfPlayerWidget.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/qt/QtWaveOutNotices.h"

namespace {

constexpr double DEFAULT_FRAME_RATE = 12;
constexpr double MAX_FRAME_RATE = 120;
// Decoded sounds kept for their next start; beyond this the older ones are decoded again.
constexpr size_t DECODED_SOUND_BYTES = size_t{64} << 20;

}  // namespace

SwfPlayerWidget::SwfPlayerWidget(QWidget* parent, platform::WaveOutDriver& audio)
    : QWidget(parent),
      sounds_([this](std::function<void(platform::WaveOutBuffer*)> handler) {
        return platform::QueuedWaveOutNotices(this, std::move(handler));
      }, audio) {
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &SwfPlayerWidget::Tick);
}

SwfPlayerWidget::~SwfPlayerWidget() = default;

void SwfPlayerWidget::Movie(const std::string& path) { Movie(SwfPlayer::Open(path)); }

// Playback stops and the decoded sounds are dropped before the player is replaced, because they
// belong to the old movie. A new movie starts playing at once; a null player leaves just the
// background.
void SwfPlayerWidget::Movie(std::unique_ptr<SwfPlayer> player) {
  timer_.stop();
  sounds_.StopAll();
  decoded_.clear();
  decodedBytes_ = 0;
  pictureFrame_ = -1;
  player_ = std::move(player);
  if (player_) {
    player_->SetBackgroundOverride(background_);
    frameSoundsDue_ = true;
    Play();
  }
  update();
}

void SwfPlayerWidget::BackgroundColor(uint32_t rrggbb) {
  // Swaps red and blue to get a COLORREF: 0x112233 becomes 0x332211.
  background_ = (rrggbb >> 16 & 0xFF) | (rrggbb & 0xFF00) | (rrggbb & 0xFF) << 16;
  if (player_) player_->SetBackgroundOverride(background_);
  // The kept picture was drawn on the old background; -1 matches no frame and forces a new
  // conversion.
  pictureFrame_ = -1;
  update();
}

int32_t SwfPlayerWidget::TotalFrames() const { return player_ ? player_->TotalFrames() : 0; }

int32_t SwfPlayerWidget::FrameNum() const { return player_ ? player_->FrameNum() : 0; }

void SwfPlayerWidget::Play() {
  // While the timer runs a second call does nothing, so the clock and start frame stay as they
  // are.
  if (!player_ || player_->TotalFrames() == 0 || timer_.isActive()) return;
  double rate = player_->FrameRate();
  // Written as a negated range so that a NaN rate also falls back to 12.
  if (!(rate > 0 && rate <= MAX_FRAME_RATE)) rate = DEFAULT_FRAME_RATE;
  playStartFrame_ = player_->FrameNum();
  // Due after a load or a jump. Resuming after StopPlay alone does not start the frame's sounds a
  // second time.
  if (frameSoundsDue_) StartSoundsOf(playStartFrame_);
  frameSoundsDue_ = false;
  clock_.start();
  // Ticks more often than frames, so that a late tick costs less than a frame.
  timer_.start(std::max(1, static_cast<int>(500 / rate)));
}

void SwfPlayerWidget::StopPlay() {
  timer_.stop();
  sounds_.StopAll();
}

// Leaves playback stopped at the frame; a caller that wants it to go on calls Play afterwards, as
// PreviewPosition::GoTo does.
void SwfPlayerWidget::GotoFrame(int32_t frame) {
  StopPlay();
  if (!player_) return;
  player_->GotoFrame(frame);
  frameSoundsDue_ = true;
  update();
}

void SwfPlayerWidget::Tick() {
  if (!player_) return;
  double rate = player_->FrameRate();
  if (!(rate > 0 && rate <= MAX_FRAME_RATE)) rate = DEFAULT_FRAME_RATE;
  // Counting from the start frame keeps late ticks from adding up: started at frame 10 with 12
  // frames a second, half a second later frame 16 is due.
  int64_t due = playStartFrame_ + static_cast<int64_t>(std::floor(clock_.nsecsElapsed() * 1e-9 * rate));
  if (due > player_->FrameNum()) AdvanceTo(static_cast<int32_t>(std::min<int64_t>(due, INT32_MAX)));
}

void SwfPlayerWidget::AdvanceTo(int32_t frame) {
  // Frames that are overdue are still played one by one, so their sounds start even though only
  // the last of them is painted.
  while (player_->FrameNum() < frame) {
    if (!player_->PlayNextFrame()) {  // a movie of one frame just stands
      timer_.stop();
      break;
    }
    StartSoundsOf(player_->FrameNum());
    if (player_->FrameNum() == 0) {  // looped: the movie's time starts again
      playStartFrame_ = 0;
      clock_.start();
      break;
    }
  }
  update();
}

void SwfPlayerWidget::StartSoundsOf(int32_t frame) {
  const SwfTimeline& timeline = player_->Timeline();
  if (frame < 0 || frame >= timeline.FrameCount()) return;  // a show without scenes has no frame
  for (const SwfStartSound& start : timeline.Frame(frame).sounds) {
    auto ref = timeline.Lookup(start.soundId, frame);
    const auto* sound = ref ? std::get_if<SwfSound>(ref->character) : nullptr;
    if (sound == nullptr) continue;
    auto found = decoded_.find(ref->key);
    if (found == decoded_.end()) {
      auto pcm = DecodeSwfSound(*sound);  // device sounds decode to nothing: skipped
      size_t bytes = pcm ? pcm->samples.size() * sizeof(int16_t) : 0;
      // Makes room before the new sound goes in. One larger than the whole limit empties the cache
      // and is kept all the same.
      for (auto it = decoded_.begin(); it != decoded_.end() && decodedBytes_ + bytes > DECODED_SOUND_BYTES;) {
        decodedBytes_ -= it->second ? it->second->samples.size() * sizeof(int16_t) : 0;
        it = decoded_.erase(it);  // a sound still playing keeps its own reference
      }
      decodedBytes_ += bytes;
      found = decoded_.emplace(ref->key, std::move(pcm)).first;
    }
    sounds_.Start(ref->key, found->second, start);
  }
}

QImage SwfPlayerWidget::CurrentPicture() {
  // A repaint of the same frame, as after a resize, reuses the converted picture.
  if (pictureFrame_ == player_->FrameNum() && !picture_.isNull()) return picture_;
  const platform::PixelImage& picture = player_->Picture();
  QImage image(picture.width, picture.height, QImage::Format_RGB32);
  for (int32_t y = 0; y < picture.height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    const uint32_t* row = picture.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(picture.width);
    for (int32_t x = 0; x < picture.width; ++x) line[x] = qRgb(row[x] & 0xFF, row[x] >> 8 & 0xFF, row[x] >> 16 & 0xFF);
  }
  picture_ = image;
  pictureFrame_ = player_->FrameNum();
  return picture_;
}

void SwfPlayerWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  uint32_t colour = background_.value_or(0xFFFFFF);
  painter.fillRect(rect(), QColor(colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF));
  if (!player_) return;
  QImage picture = CurrentPicture();
  // Shown whole, as large as fits, centred.
  double scale = std::min(static_cast<double>(width()) / picture.width(), static_cast<double>(height()) / picture.height());
  // Both sides use the smaller of the two ratios, so the spare space is split evenly on one axis
  // and shows the background filled above.
  QSizeF size(picture.width() * scale, picture.height() * scale);
  QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, picture);
}
