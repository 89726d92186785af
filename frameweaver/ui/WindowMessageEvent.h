#pragma once
// A posted window message (UM_*) carried as a Qt event to the window's own thread.

#include <QCoreApplication>
#include <QEvent>

#include <cstdint>

class WindowMessageEvent final : public QEvent {
 public:
  static QEvent::Type EventType() {
    static const int type = QEvent::registerEventType();
    return static_cast<QEvent::Type>(type);
  }
  explicit WindowMessageEvent(uint32_t message, uint64_t value = 0)
      : QEvent(EventType()), message_(message), value_(value) {}

  uint32_t Message() const { return message_; }
  uint64_t Value() const { return value_; }

  // Safe from any thread; the receiver handles it after the events already waiting.
  static void Post(QObject* receiver, uint32_t message, uint64_t value = 0) {
    QCoreApplication::postEvent(receiver, new WindowMessageEvent(message, value));
  }

 private:
  uint32_t message_;
  uint64_t value_;
};
