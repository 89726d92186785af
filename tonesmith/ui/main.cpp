// Tonesmith: the sound-effect editor. Runs its one window in the folder it was started in.

#include <QApplication>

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
  // A Frameweaver that starts another copy asks this one to close as its quit button does,
  // with whatever dialog is open at the time. It listens before the window opens, whose
  // start may already show a message.
  bool quitRequested = false;
  QDialog* mainWindow = nullptr;
  TonesmithInstanceServer instance([&quitRequested, &mainWindow] {
    quitRequested = true;
    CloseDialogsAndWindow(mainWindow);
  });
  CTonesmithDlg window;
  mainWindow = &window;
  ui.SetOwner(&window);
  if (!quitRequested) window.exec();
  return 0;
}
