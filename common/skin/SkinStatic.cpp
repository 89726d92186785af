#include "common/skin/SkinStatic.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include "platform/qt/QtText.h"

namespace {

// By value: the owner may replace the control's callbacks from inside one of them.
void Call(SkinMouseCallback callback, QPoint point, int32_t user) {
  if (callback) callback(point.x(), point.y(), user);
}

bool HoldsOnlyLocalFiles(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) return false;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) return false;
  }
  return true;
}

}  // namespace

CSkinStatic::CSkinStatic(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CSkinStatic::SetMouseCallbacks(SkinMouseCallbacks callbacks) {
  mouse_ = std::move(callbacks);
  // Moves are reported whether or not a button is held, as the platform reports them.
  setMouseTracking(static_cast<bool>(mouse_.moved));
}

void CSkinStatic::SetFileDroppedCallback(SkinDropCallback callback) {
  fileDropped_ = std::move(callback);
  setAcceptDrops(static_cast<bool>(fileDropped_));
}

void CSkinStatic::paintEvent(QPaintEvent* event) {
  if (surface_ == nullptr || surface_->isNull()) return;
  QPainter painter(this);
  painter.drawImage(event->rect(), *surface_, event->rect());
}

void CSkinStatic::mousePressEvent(QMouseEvent* event) {
  QPoint point = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    held_ = true;
    watchingLeave_ = static_cast<bool>(mouse_.pressed);
    if (watchingLeave_ && watchedWindow_ != window()) {
      if (watchedWindow_) watchedWindow_->removeEventFilter(this);
      watchedWindow_ = window();
      watchedWindow_->installEventFilter(this);
    }
    Call(mouse_.pressed, point, user_);
  } else if (event->button() == Qt::RightButton) {
    Call(rightPressed_, point, user_);
  }
  QWidget::mousePressEvent(event);
}

void CSkinStatic::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    QPoint point = event->position().toPoint();
    // The release of a press that has left the control belongs to whatever lies under the
    // mouse now, not to this control.
    if (!rect().contains(point)) {
      if (held_ && watchingLeave_) LeaveWhileHeld(point);
      held_ = false;
    } else {
      held_ = false;
      Call(mouse_.released, point, user_);
    }
  }
  QWidget::mouseReleaseEvent(event);
}

void CSkinStatic::mouseMoveEvent(QMouseEvent* event) {
  QPoint point = event->position().toPoint();
  // While the button is held the control keeps the mouse, so leaving shows as a move outside.
  if (held_ && watchingLeave_ && !rect().contains(point)) LeaveWhileHeld(point);
  Call(mouse_.moved, point, user_);
  QWidget::mouseMoveEvent(event);
}

void CSkinStatic::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) Call(mouse_.doubleClicked, event->position().toPoint(), user_);
  // The second press of a double click is reported only as the double click.
}

void CSkinStatic::leaveEvent(QEvent* event) {
  if (held_ && watchingLeave_) LeaveWhileHeld(mapFromGlobal(QCursor::pos()));
  QWidget::leaveEvent(event);
}

bool CSkinStatic::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watchedWindow_ && event->type() == QEvent::WindowBlocked && held_ && watchingLeave_) {
    LeaveWhileHeld(mapFromGlobal(QCursor::pos()));
  }
  return QWidget::eventFilter(watched, event);
}

void CSkinStatic::LeaveWhileHeld(QPoint point) {
  held_ = false;
  watchingLeave_ = false;
  Call(mouse_.released, point, user_);
}

void CSkinStatic::dragEnterEvent(QDragEnterEvent* event) {
  if (fileDropped_ && HoldsOnlyLocalFiles(event->mimeData())) event->acceptProposedAction();
}

void CSkinStatic::dropEvent(QDropEvent* event) {
  if (!fileDropped_ || !HoldsOnlyLocalFiles(event->mimeData())) return;
  event->acceptProposedAction();
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.size() != 1) return;
  if (auto path = platform::ProgramPathOf(this, urls.front().toLocalFile())) fileDropped_(*path, user_);
}
