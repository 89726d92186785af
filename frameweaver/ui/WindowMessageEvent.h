#pragma once
// A private window message carried as a Qt custom event: the dialogs post them to the main
// window (and the main window answers the wizard) through the event queue, never by a call.

#include <QEvent>
#include <QPointer>

#include "frameweaver/project/WindowMessages.h"

class WindowMessageEvent : public QEvent {
 public:
  static constexpr QEvent::Type TYPE = static_cast<QEvent::Type>(QEvent::User + 100);

  // source stands for the window handle of wParam: the window that wants the answer.
  WindowMessageEvent(WindowMessage message, QObject* source)
      : QEvent(TYPE), message_(message), source_(source) {}

  WindowMessage Message() const { return message_; }
  QObject* Source() const { return source_; }

 private:
  WindowMessage message_;
  QPointer<QObject> source_;
};

// Queues the message behind the events already waiting for the target; a null target is
// ignored.
void PostWindowMessage(QObject* target, WindowMessage message, QObject* source = nullptr);
