// Tonesmith: the sound-effect editor. Runs its one window in the folder it was started in; a
// sound named on the command line is loaded as a file dropped on the window.

#include <QApplication>
#include <QFileInfo>
#include <QUrl>

#include "common/ProgramInstance.h"
#include "platform/qt/InstanceServer.h"
#include "platform/qt/JapaneseFonts.h"
#include "platform/qt/JapaneseTranslations.h"
#include "platform/qt/QtUi.h"
#include "tonesmith/ui/CloseDialogsAndWindow.h"
#include "tonesmith/ui/TonesmithDlg.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tonesmith"));
  platform::InstallJapaneseFontSubstitutions();
  platform::InstallJapaneseQtTranslations();

  platform::QtUi ui;
  platform::ScopedUi scope(ui);
  // A Frameweaver that starts another copy asks this one to close as its quit button does,
  // with whatever dialog is open at the time. It listens before the window opens, whose
  // start may already show a message.
  bool quitRequested = false;
  QDialog* mainWindow = nullptr;
  platform::InstanceServer instance(TonesmithInstanceName(), [&quitRequested, &mainWindow](const QByteArray& line) {
    if (line != TONESMITH_QUIT_REQUEST) return;
    quitRequested = true;
    CloseDialogsAndWindow(mainWindow);
  });
  CTonesmithDlg window;
  mainWindow = &window;
  ui.SetOwner(&window);
  QList<QUrl> files;
  for (const QString& file : QApplication::arguments().mid(1)) files << QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
  if (!files.isEmpty()) {
    QMetaObject::invokeMethod(&window, [&window, files] { window.DropFiles(files); }, Qt::QueuedConnection);
  }
  if (!quitRequested) window.exec();
  return 0;
}
