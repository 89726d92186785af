#pragma once
// What the dialog tests start from: the application, the skin bitmaps the build drew, a
// recording Ui that answers the questions, a stand-in main window that records the messages
// posted to it, the mouse at a dialog's own coordinates and screenshots kept for a person.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QWidget>

#include <vector>

#include "frameweaver/ui/WindowMessageEvent.h"
#include "platform/ui/RecordingUi.h"

namespace testing_support {

// Receives the posted messages as the main window would.
class MessageRecorder : public QObject {
 public:
  struct Received {
    WindowMessage message;
    QObject* source;
  };
  std::vector<Received> received;

  std::vector<WindowMessage> Messages() const;

 protected:
  void customEvent(QEvent* event) override;
};

class DialogTest : public ::testing::Test {
 protected:
  DialogTest();

  // Presses and releases the mouse on whatever control lies at that point of the dialog.
  static void ClickAt(QWidget& dialog, QPoint point, Qt::MouseButton button = Qt::LeftButton);
  // Runs the event loop until the dialog has closed (its 100 ms delay included).
  static bool WaitUntilClosed(QDialog& dialog);
  // Lets queued events and short timers run.
  static void Settle(int milliseconds = 150);
  // Shows the dialog, saves its picture under the build tree per platform plugin and gives
  // it back.
  static QImage Screenshot(QWidget& dialog, const QString& name);

  platform::RecordingUi ui_;
  platform::ScopedUi scopedUi_{ui_};
  MessageRecorder mainWindow_;
};

}  // namespace testing_support
