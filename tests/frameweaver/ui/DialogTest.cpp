#include "tests/frameweaver/ui/DialogTest.h"

#include <QElapsedTimer>
#include <QTest>

#include "common/skin/SkinBitmaps.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/Screenshot.h"

namespace testing_support {

std::vector<WindowMessage> MessageRecorder::Messages() const {
  std::vector<WindowMessage> messages;
  for (const Received& r : received) messages.push_back(r.message);
  return messages;
}

void MessageRecorder::customEvent(QEvent* event) {
  // Other custom events are dropped here, which keeps the cast below valid.
  if (event->type() != WindowMessageEvent::TYPE) return;
  auto* message = static_cast<WindowMessageEvent*>(event);
  received.push_back({message->Message(), message->Source()});
}

DialogTest::DialogTest() {
  EnsureQtApplication();
  SetSkinFolder(SKIN_FOLDER);
}

void DialogTest::ClickAt(QWidget& dialog, QPoint point, Qt::MouseButton button) {
  QWidget* target = dialog.childAt(point);
  // A failed assertion leaves only this function; the calling test goes on.
  ASSERT_NE(target, nullptr) << point.x() << "," << point.y();
  QTest::mouseClick(target, button, {}, target->mapFrom(&dialog, point));
}

bool DialogTest::WaitUntilClosed(QDialog& dialog) {
  // After five seconds the wait ends and the result is false.
  QElapsedTimer clock;
  clock.start();
  while (dialog.isVisible() && clock.elapsed() < 5000) QTest::qWait(10);
  return !dialog.isVisible();
}

void DialogTest::Settle(int milliseconds) { QTest::qWait(milliseconds); }

QImage DialogTest::Screenshot(QWidget& dialog, const QString& name) {
  return SaveScreenshot(dialog, QStringLiteral(SCREENSHOT_FOLDER), name);
}

}  // namespace testing_support
