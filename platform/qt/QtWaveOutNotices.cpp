/*
 * Wraps a handler so that each notice only queues the buffer's pointer to the receiver's thread;
 * the thread that reports it returns without waiting.
 */
#include "platform/qt/QtWaveOutNotices.h"

#include <QMetaObject>

namespace platform {

WaveOutDoneCallback QueuedWaveOutNotices(QObject* receiver,
                                         std::function<void(WaveOutBuffer*)> handler) {
  return [receiver, handler = std::move(handler)](WaveOutBuffer* buffer) {
    QMetaObject::invokeMethod(receiver, [handler, buffer] { handler(buffer); },
                              Qt::QueuedConnection);
  };
}

}  // namespace platform
