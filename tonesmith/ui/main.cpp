// Tonesmith: the sound-effect editor. Its data and its writable folder are found as
// common/ProgramFolders.h says; it runs its one window. A sound named on the command line is
// loaded as a file dropped on the window.

#include <QApplication>
#include <QFileInfo>
#include <QUrl>

#include "common/PathUtil.h"
#include "common/ProgramFolders.h"
#include "common/ProgramInstance.h"
#include "common/skin/SkinBitmaps.h"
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
  auto folders = FindProgramFolders(TONESMITH_USER_FOLDER);
  if (!folders) return 1;
  SetSkinFolder(JoinPath(folders->data, "skin"));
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
  TonesmithWindowOptions options;
  options.workFolder = folders->writable;
  options.dataFolder = folders->data;
  CTonesmithDlg window(std::move(options));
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
