// Tonesmith: the sound-effect editor. Runs its one window in the folder it was started in.

#include <QApplication>

#include "platform/qt/JapaneseFonts.h"
#include "platform/qt/QtUi.h"
#include "tonesmith/ui/InstanceServer.h"
#include "tonesmith/ui/TonesmithDlg.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tonesmith"));
  platform::InstallJapaneseFontSubstitutions();

  platform::QtUi ui;
  platform::ScopedUi scope(ui);
  CTonesmithDlg window;
  ui.SetOwner(&window);
  // A Frameweaver that starts another copy asks this one to close as its quit button does.
  TonesmithInstanceServer instance([&window] { window.accept(); });
  window.exec();
  return 0;
}
