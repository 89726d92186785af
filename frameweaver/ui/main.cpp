// Frameweaver: the slide-show editor. Its data and its writable folder are found as
// common/ProgramFolders.h says; the main window runs modally and the program ends when it
// closes.

#include <QApplication>

#include "common/ProgramFolders.h"
#include "frameweaver/ui/FrameweaverDlg.h"
#include "platform/qt/JapaneseFonts.h"
#include "platform/qt/QtUi.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Frameweaver"));
  platform::InstallJapaneseFontSubstitutions();

  platform::QtUi ui;
  platform::ScopedUi scope(ui);
  auto folders = FindProgramFolders(FRAMEWEAVER_USER_FOLDER);
  if (!folders) return 1;
  CFrameweaverDlg window(*folders);
  ui.SetOwner(&window);
  window.exec();
  return 0;
}
