/*
 * Broadcasts a progress bar's state as a D-Bus signal, keeping the last fraction between calls.
 */
#include "platform/qt/LauncherProgress.h"

#include <QDBusMessage>
#include <QVariantMap>

#include <algorithm>

namespace platform {

LauncherProgress::LauncherProgress(const QString& desktopEntry, QDBusConnection bus)
    : application_(QStringLiteral("application://") + desktopEntry), bus_(std::move(bus)) {}

void LauncherProgress::Show(int done, int total) {
  if (!bus_.isConnected()) return;
  // 3 of 4 gives 0.75, and 5 of 4 is held at 1. A total of 0 passes neither test, so the last
  // fraction is sent again, still visible.
  if (total > 0) shown_ = std::clamp(static_cast<double>(done) / total, 0.0, 1.0);
  if (total < 0) shown_ = 0;
  QDBusMessage update = QDBusMessage::createSignal(QStringLiteral("/"), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                   QStringLiteral("Update"));
  update << application_
         << QVariantMap{{QStringLiteral("progress"), shown_}, {QStringLiteral("progress-visible"), total >= 0}};
  bus_.send(update);
}

}  // namespace platform
