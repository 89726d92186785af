// Frameweaver: the slide-show editor. The current folder is the program folder; the main
// window runs modally and the program ends when it closes.

#include <QApplication>

#include "common/PathUtil.h"
#include "frameweaver/ui/FrameweaverDlg.h"
#include "platform/qt/JapaneseFonts.h"
#include "platform/qt/QtUi.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Frameweaver"));
  platform::InstallJapaneseFontSubstitutions();

  platform::QtUi ui;
  platform::ScopedUi scope(ui);
  CFrameweaverDlg window(CurrentFolder().value_or("."));
  ui.SetOwner(&window);
  window.exec();
  return 0;
}
