// Tonesmith: the sound-effect editor. Its data and its writable folder are found as
// common/ProgramFolders.h says; it runs its one window.

#include <QApplication>

#include "common/PathUtil.h"
#include "common/ProgramFolders.h"
#include "common/skin/SkinBitmaps.h"
#include "platform/qt/JapaneseFonts.h"
#include "platform/qt/QtUi.h"
#include "tonesmith/ui/CloseDialogsAndWindow.h"
#include "tonesmith/ui/InstanceServer.h"
#include "tonesmith/ui/TonesmithDlg.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tonesmith"));
  platform::InstallJapaneseFontSubstitutions();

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
  TonesmithInstanceServer instance([&quitRequested, &mainWindow] {
    quitRequested = true;
    CloseDialogsAndWindow(mainWindow);
  });
  TonesmithWindowOptions options;
  options.workFolder = folders->writable;
  options.dataFolder = folders->data;
  CTonesmithDlg window(std::move(options));
  mainWindow = &window;
  ui.SetOwner(&window);
  if (!quitRequested) window.exec();
  return 0;
}
