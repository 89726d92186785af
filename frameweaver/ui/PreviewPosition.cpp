#include "frameweaver/ui/PreviewPosition.h"

#include <QProxyStyle>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

#include "frameweaver/swfplayer/SwfPlayer.h"
#include "frameweaver/ui/SwfPlayerWidget.h"

namespace {

constexpr int FOLLOW_PERIOD_MS = 200;
constexpr int ARROW_FRAMES = 1;
constexpr int PAGE_FRAMES = 2;

// A left click on the track takes the thumb to the pointer, where it may be dragged on: a
// click that only paged by two frames would hardly move the preview.
class ClickToPointStyle final : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == SH_ScrollBar_LeftClickAbsolutePosition) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
};

}  // namespace

PreviewPosition::PreviewPosition(SwfPlayerWidget& player, QWidget& window)
    : QObject(&window), player_(player), bar_(new QScrollBar(Qt::Horizontal, &window)) {
  auto* style = new ClickToPointStyle;
  style->setParent(bar_);
  bar_->setStyle(style);
  bar_->setSingleStep(ARROW_FRAMES);
  bar_->setPageStep(PAGE_FRAMES);
  bar_->setTracking(false);  // the value is taken when the thumb is let go
  connect(bar_, &QScrollBar::actionTriggered, this, &PreviewPosition::OnBarAction);
  // While the thumb is dragged the preview shows the frame under it and waits.
  connect(bar_, &QScrollBar::sliderMoved, this, [this](int frame) { player_.GotoFrame(frame); });
  connect(bar_, &QScrollBar::sliderReleased, this, [this] { GoTo(bar_->sliderPosition()); });
  follow_.setInterval(FOLLOW_PERIOD_MS);
  connect(&follow_, &QTimer::timeout, this, &PreviewPosition::FollowPlayer);
  follow_.start();
}

void PreviewPosition::ShowMovie(std::unique_ptr<SwfPlayer> movie, std::vector<int32_t> sceneStartFrames,
                                int selectedScene) {
  player_.Movie(std::move(movie));
  sceneStartFrames_ = std::move(sceneStartFrames);
  {
    QSignalBlocker quiet(bar_);
    bar_->setRange(0, std::max(0, player_.TotalFrames() - 1));
    bar_->setValue(0);
  }
  if (!stopped_) return;
  bool scene = selectedScene >= 0 && static_cast<size_t>(selectedScene) < sceneStartFrames_.size();
  GoTo(scene ? sceneStartFrames_[static_cast<size_t>(selectedScene)] : 0);  // sounds from there when played
}

bool PreviewPosition::TogglePlay() {
  stopped_ = !stopped_;
  if (stopped_) {
    player_.StopPlay();
  } else {
    player_.Play();
  }
  return stopped_;
}

void PreviewPosition::ShowScene(int index) {
  if (index < 0 || static_cast<size_t>(index) >= sceneStartFrames_.size()) return;
  GoTo(sceneStartFrames_[static_cast<size_t>(index)]);
}

void PreviewPosition::FollowPlayer() {
  if (bar_->isSliderDown()) return;  // the thumb stays under the user's pointer
  QSignalBlocker quiet(bar_);
  bar_->setValue(player_.FrameNum());
}

void PreviewPosition::OnBarAction(int) {
  // Qt has moved the thumb by the action (arrow, page, home, end, wheel) but not yet the value.
  GoTo(bar_->sliderPosition());
}

void PreviewPosition::GoTo(int32_t frame) {
  frame = std::clamp(frame, 0, std::max(0, player_.TotalFrames() - 1));
  player_.GotoFrame(frame);
  if (!stopped_) player_.Play();
  QSignalBlocker quiet(bar_);
  bar_->setValue(frame);
}
