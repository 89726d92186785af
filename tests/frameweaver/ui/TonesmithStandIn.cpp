// Stands in for Tonesmith where its start from Frameweaver is tested: it serves Tonesmith's
// local socket with Tonesmith's own code, marks itself running by a file
// "tonesmith-<pid>.running" in the folder it was started in, and quits when asked (or after
// a minute, should a test die first).

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include "common/ProgramInstance.h"
#include "platform/qt/InstanceServer.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  platform::InstanceServer instance(TonesmithInstanceName(), [](const QByteArray& line) {
    if (line == TONESMITH_QUIT_REQUEST) QCoreApplication::quit();
  });
  if (!instance.Listening()) return 1;
  QFile mark(QStringLiteral("tonesmith-%1.running").arg(QCoreApplication::applicationPid()));
  if (!mark.open(QIODevice::WriteOnly)) return 1;
  mark.close();
  QTimer::singleShot(60000, &app, &QCoreApplication::quit);
  app.exec();
  mark.remove();
  return 0;
}
