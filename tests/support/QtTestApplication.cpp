#include "tests/support/QtTestApplication.h"

#include <QApplication>

#include "platform/qt/JapaneseFonts.h"

namespace testing_support {

void EnsureQtApplication() {
  // Kept for the life of the process: widgets of every test belong to it.
  static int argc = 1;
  static char name[] = "widget-tests";
  static char* argv[] = {name, nullptr};
  static QApplication* application = [] {
    auto* made = new QApplication(argc, argv);
    platform::InstallJapaneseFontSubstitutions();
    return made;
  }();
  (void)application;
}

}  // namespace testing_support
