/*
 * Hands a help page to xdg-open without waiting for it, and falls back to a QTextBrowser.
 * OpenHelpPage checks the file, then starts a QProcess whose signals decide the rest: a failed
 * start or a bad exit leads to ShowInOwnWindow, a clean exit only to cleanup. These signals can
 * arrive after OpenHelpPage has returned, so the handlers hold the URL by value and the owner
 * through a QPointer.
 */
#include "platform/qt/HelpViewer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTextBrowser>
#include <QUrl>

#include "platform/qt/QtText.h"
#include "platform/ui/Ui.h"

namespace platform {
namespace {

constexpr int VIEWER_WIDTH = 720, VIEWER_HEIGHT = 560;

// One help window per owner, brought to the front when help is asked for again.
void ShowInOwnWindow(const QUrl& page, QWidget* owner) {
  // A closed window is deleted (WA_DeleteOnClose), so the next request finds none and makes a new
  // one. Without an owner, every call makes one.
  QPointer<QTextBrowser> viewer = owner ? owner->findChild<QTextBrowser*>(QStringLiteral("helpViewer")) : nullptr;
  if (!viewer) {
    viewer = new QTextBrowser(owner);
    viewer->setObjectName(QStringLiteral("helpViewer"));
    viewer->setWindowFlag(Qt::Window);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setWindowTitle(QCoreApplication::applicationName() + ToQString(HELP_WINDOW_TITLE));
    viewer->resize(VIEWER_WIDTH, VIEWER_HEIGHT);
  }
  viewer->setSource(page);
  viewer->show();
  viewer->raise();
  viewer->activateWindow();
}

}  // namespace

void OpenHelpPage(const std::string& page, QWidget* owner) {
  QString path = ToQString(page);
  if (!QFileInfo(path).isFile()) {
    CurrentUi().ShowMessage(HELP_NOT_FOUND_MESSAGE + page, MessageStyle::Ok);
    return;
  }
  QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
  // xdg-open ends with a failure when no program takes the page or the one it starts fails.
  auto* opener = new QProcess(owner);
  QPointer<QWidget> window(owner);
  QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, url, window](QProcess::ProcessError error) {
    // A crash also emits finished, which shows the page and deletes the opener; acting on it here
    // would do both twice.
    if (error != QProcess::FailedToStart) return;
    ShowInOwnWindow(url, window);
    opener->deleteLater();
  });
  QObject::connect(opener, &QProcess::finished, opener, [opener, url, window](int exitCode, QProcess::ExitStatus status) {
    if (status != QProcess::NormalExit || exitCode != 0) ShowInOwnWindow(url, window);
    opener->deleteLater();
  });
  opener->start(QStringLiteral("xdg-open"), {url.toString()});
}

}  // namespace platform
