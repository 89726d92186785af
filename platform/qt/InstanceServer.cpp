#include "platform/qt/InstanceServer.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace platform {
namespace {

// More than any request holds (a path and its verb): a client that sends more is not ours.
constexpr qint64 MAX_REQUEST_BYTES = 8192;
constexpr int CONNECT_WAIT_MS = 500;

}  // namespace

InstanceServer::InstanceServer(const std::string& name, std::function<void(const QByteArray& line)> request,
                               QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)), request_(std::move(request)) {
  QString socketName = QString::fromStdString(name);
  // Only the user's own programs may reach this copy.
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // A copy that ended without closing its socket left the name behind.
  QLocalServer::removeServer(socketName);
  server_->listen(socketName);
  connect(server_, &QLocalServer::newConnection, this, &InstanceServer::Accept);
}

bool InstanceServer::Listening() const { return server_->isListening(); }

void InstanceServer::Accept() {
  while (QLocalSocket* client = server_->nextPendingConnection()) {
    connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    connect(client, &QLocalSocket::readyRead, this, [this, client] {
      while (client->canReadLine()) {
        QByteArray line = client->readLine(MAX_REQUEST_BYTES + 1);
        if (!line.endsWith('\n')) {
          client->abort();
          return;
        }
        request_(line);
      }
      if (client->bytesAvailable() > MAX_REQUEST_BYTES) client->abort();
    });
  }
}

bool SendToInstance(const std::string& name, const QByteArray& request) {
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(name));
  if (!socket.waitForConnected(CONNECT_WAIT_MS)) return false;
  socket.write(request);
  bool sent = socket.waitForBytesWritten(CONNECT_WAIT_MS) || socket.bytesToWrite() == 0;
  socket.disconnectFromServer();
  return sent;
}

}  // namespace platform
