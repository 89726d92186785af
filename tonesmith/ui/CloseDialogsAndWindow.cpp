#include "tonesmith/ui/CloseDialogsAndWindow.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

namespace {

// Often enough that a dialog opened on the way out does not linger, rarely enough to cost
// nothing while the code it returns to runs.
constexpr int SWEEP_INTERVAL_MS = 20;

void CloseModalWidgetsAbove(const QDialog* window) {
  QPointer<QWidget> last;
  while (QWidget* modal = QApplication::activeModalWidget()) {
    // A widget that will not close would hold this loop for ever; the next sweep tries again.
    if (modal == window || modal == last) return;
    last = modal;
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    } else {
      modal->close();
    }
  }
}

}  // namespace

void CloseDialogsAndWindow(QDialog* window) {
  const QPointer<QDialog> target(window);
  CloseModalWidgetsAbove(target);
  if (target) target->accept();
  auto* sweep = new QTimer(QCoreApplication::instance());
  QObject::connect(sweep, &QTimer::timeout, sweep, [target] { CloseModalWidgetsAbove(target); });
  sweep->start(SWEEP_INTERVAL_MS);
}
