#include "frameweaver/ui/TonesmithLauncher.h"

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>

#include "common/PathUtil.h"
#include "common/ProgramInstance.h"
#include "platform/ui/Ui.h"

namespace {

constexpr const char* TONESMITH_PROGRAM = "tonesmith";
constexpr int QUIT_WAIT_MS = 500;
constexpr const char* START_FAILED_MESSAGE = "Tonesmithを起動できませんでした。";

// Asks a running Tonesmith to quit and gives it the time to go.
void AskRunningTonesmithToQuit() {
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(TonesmithInstanceName()));
  if (!socket.waitForConnected(QUIT_WAIT_MS)) return;
  socket.write(TONESMITH_QUIT_REQUEST);
  socket.flush();
  socket.waitForBytesWritten(QUIT_WAIT_MS);
  // The socket closes when Tonesmith has gone; a name still listening means it is still there.
  socket.waitForDisconnected(QUIT_WAIT_MS);
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < QUIT_WAIT_MS) {
    QLocalSocket probe;
    probe.connectToServer(QString::fromStdString(TonesmithInstanceName()));
    if (!probe.waitForConnected(50)) return;
    probe.abort();
    QThread::msleep(20);
  }
}

}  // namespace

bool StartTonesmith(const std::string& programsFolder, const std::string& startFolder) {
  AskRunningTonesmithToQuit();
  auto program = NativePath(JoinPath(programsFolder, TONESMITH_PROGRAM));
  auto folder = NativePath(startFolder);
  if (program && folder &&
      QProcess::startDetached(QString::fromStdString(*program), {}, QString::fromStdString(*folder))) {
    return true;
  }
  platform::CurrentUi().ShowMessage(START_FAILED_MESSAGE, platform::MessageStyle::Ok);
  return false;
}
