/*
 * Checks that a help page exists, hands it to xdg-open without waiting, and reports a failure at
 * any stage through one message.
 */
#include "frameweaver/ui/HelpPage.h"

#include <QProcess>
#include <QUrl>

#include "common/FileUtil.h"
#include "common/PathUtil.h"
#include "platform/ui/Ui.h"

namespace {

void ShowNotOpened(const std::string& page) {
  platform::CurrentUi().ShowMessage(HELP_NOT_OPENED_MESSAGE + page, platform::MessageStyle::Ok);
}

}  // namespace

void OpenHelpPage(const std::string& page, QObject* context) {
  auto native = NativePath(page);
  if (!native || !FileExists(page)) {
    ShowNotOpened(page);
    return;
  }
  // xdg-open ends with a failure when no program takes the page or the one it starts fails.
  auto* opener = new QProcess(context);
  // A failed start never emits finished, so it is reported and freed here; a crash emits both
  // signals and is left to the handler below, which avoids a second message.
  QObject::connect(opener, &QProcess::errorOccurred, context, [opener, page](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    ShowNotOpened(page);
    opener->deleteLater();
  });
  QObject::connect(opener, &QProcess::finished, context, [opener, page](int exitCode, QProcess::ExitStatus status) {
    if (status != QProcess::NormalExit || exitCode != 0) ShowNotOpened(page);
    opener->deleteLater();
  });
  // Started only after both connections, so an immediate failure is still caught.
  opener->start(QStringLiteral("xdg-open"), {QUrl::fromLocalFile(QString::fromStdString(*native)).toString()});
}
