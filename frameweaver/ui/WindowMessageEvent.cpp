/*
 * Posts the message as a heap-allocated event, which Qt's queue owns and deletes after delivery.
 */
#include "frameweaver/ui/WindowMessageEvent.h"

#include <QCoreApplication>

void PostWindowMessage(QObject* target, WindowMessage message, QObject* source) {
  if (target != nullptr) QCoreApplication::postEvent(target, new WindowMessageEvent(message, source));
}
