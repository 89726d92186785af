/*
 * Keeps a control's picture in an image that the control reaches through a plain pointer, so the
 * surface is attached once it is filled and detached before it is freed.
 */
#include "common/skin/OffScreenPicture.h"

#include <QMetaObject>
#include <QThread>

#include <algorithm>

void COffScreenPicture::Create(CSkinStatic& host, const SkinRect& rect, SkinMouseCallbacks callbacks) {
  // Detaches the previous host while host_ still names it.
  Delete();
  host_ = &host;
  width_ = std::max(0, rect.Width());
  height_ = std::max(0, rect.Height());
  host.setGeometry(rect.left, rect.top, width_, height_);
  host.raise();
  host.SetMouseCallbacks(std::move(callbacks));
  surface_ = QImage(width_, height_, QImage::Format_RGB32);
  surface_.fill(Qt::white);
  host.SetSurface(&surface_);
}

void COffScreenPicture::Delete() {
  if (host_) host_->SetSurface(nullptr);
  surface_ = QImage();
}

void COffScreenPicture::Show() const {
  if (!host_ || surface_.isNull()) return;
  // Qt widgets may be painted only on their own thread, so other threads queue an update.
  if (QThread::currentThread() == host_->thread()) {
    host_->repaint();
  } else {
    QMetaObject::invokeMethod(host_.data(), qOverload<>(&QWidget::update), Qt::QueuedConnection);
  }
}
