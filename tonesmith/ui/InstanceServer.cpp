#include "tonesmith/ui/InstanceServer.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <cstring>

#include "common/TonesmithInstance.h"

namespace {

// More than any request holds: a client that sends more is not one of ours.
constexpr qint64 MAX_REQUEST_BYTES = 64;

}  // namespace

TonesmithInstanceServer::TonesmithInstanceServer(std::function<void()> quit, QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)), quit_(std::move(quit)) {
  QString name = QString::fromStdString(TonesmithInstanceName());
  // Only the user's own programs may ask this copy to quit.
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // A copy that ended without closing its socket left the name behind.
  QLocalServer::removeServer(name);
  server_->listen(name);
  connect(server_, &QLocalServer::newConnection, this, &TonesmithInstanceServer::Accept);
}

bool TonesmithInstanceServer::Listening() const { return server_->isListening(); }

void TonesmithInstanceServer::Accept() {
  while (QLocalSocket* client = server_->nextPendingConnection()) {
    connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    connect(client, &QLocalSocket::readyRead, this, [this, client] {
      if (!client->canReadLine()) {
        if (client->bytesAvailable() > MAX_REQUEST_BYTES) client->abort();
        return;
      }
      QByteArray line = client->readLine(MAX_REQUEST_BYTES);
      if (line == QByteArray(TONESMITH_QUIT_REQUEST)) quit_();
    });
  }
}
