// Frameweaver: the slide-show editor. Its data and its writable folder are found as
// common/ProgramFolders.h says; the main window runs modally and the program ends when it
// closes. A file named on the command line is opened as a file dropped on the window; while a
// copy runs for the user, a new start hands its file to that copy's window (or brings it to
// the front) and ends.

#include <QApplication>
#include <QFileInfo>

#include <cstring>

#include "common/ProgramFolders.h"
#include "common/ProgramInstance.h"
#include "frameweaver/ui/FrameweaverDlg.h"
#include "platform/qt/InstanceServer.h"
#include "platform/qt/JapaneseFonts.h"
#include "platform/qt/JapaneseTranslations.h"
#include "platform/qt/QtUi.h"

namespace {

// What this start asks of a copy that already runs.
QByteArray RequestToRunningCopy(const QStringList& files) {
  if (files.isEmpty()) return FRAMEWEAVER_SHOW_REQUEST;
  return FRAMEWEAVER_OPEN_REQUEST + QFileInfo(files.front()).absoluteFilePath().toUtf8() + '\n';
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Frameweaver"));
  QStringList files = QApplication::arguments().mid(1);
  if (files.size() <= 1 && platform::SendToInstance(FrameweaverInstanceName(), RequestToRunningCopy(files))) return 0;
  platform::InstallJapaneseFontSubstitutions();
  platform::InstallJapaneseQtTranslations();

  platform::QtUi ui;
  platform::ScopedUi scope(ui);
  auto folders = FindProgramFolders(FRAMEWEAVER_USER_FOLDER);
  if (!folders) return 1;
  // Requests that come while the window is still being made (its first-start dialogs) wait.
  CFrameweaverDlg* shown = nullptr;
  QStringList waiting = files;
  platform::InstanceServer instance(FrameweaverInstanceName(), [&shown, &waiting](const QByteArray& line) {
    QStringList given;
    if (line.startsWith(FRAMEWEAVER_OPEN_REQUEST)) {
      given << QString::fromUtf8(line.mid(static_cast<qsizetype>(std::strlen(FRAMEWEAVER_OPEN_REQUEST))).chopped(1));
    } else if (line != FRAMEWEAVER_SHOW_REQUEST) {
      return;
    }
    if (shown) {
      shown->OpenFilesFromOutside(given);
    } else {
      waiting += given;
    }
  });
  CFrameweaverDlg window(*folders);
  shown = &window;
  ui.SetOwner(&window);
  if (!waiting.isEmpty()) window.OpenFilesFromOutside(waiting);
  window.exec();
  return 0;
}
