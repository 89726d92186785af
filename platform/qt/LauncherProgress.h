#pragma once
// The progress of long work on the program's entry in the desktop's dock or task list: the
// launcher-entry signal that docks and task managers read from the session bus. Where there
// is no session bus nothing is shown, and nothing else changes.

#include <QDBusConnection>
#include <QString>

namespace platform {

class LauncherProgress {
 public:
  // desktopEntry names the program's desktop entry ("frameweaver.desktop").
  explicit LauncherProgress(const QString& desktopEntry, QDBusConnection bus = QDBusConnection::sessionBus());

  // The steps of Ui::SetProgress: done of total; total 0 keeps the bar where it stands; a
  // negative total takes it away.
  void Show(int done, int total);

 private:
  QString application_;
  QDBusConnection bus_;
  double shown_ = 0;
};

}  // namespace platform
