#pragma once
// The running copy's end of a program's per-user local socket, and the other end: a client
// that connects and writes one line. Only the user's own programs can connect.

#include <QByteArray>
#include <QObject>

#include <functional>
#include <string>

class QLocalServer;

namespace platform {

class InstanceServer final : public QObject {
 public:
  // Listens on the name (see common/ProgramInstance.h); each whole line a client writes,
  // ending with its line break, goes to the request callback.
  InstanceServer(const std::string& name, std::function<void(const QByteArray& line)> request,
                 QObject* parent = nullptr);

  bool Listening() const;

 private:
  void Accept();

  QLocalServer* server_ = nullptr;
  std::function<void(const QByteArray& line)> request_;
};

// Writes the request to a copy that listens on the name; false when none does.
bool SendToInstance(const std::string& name, const QByteArray& request);

}  // namespace platform
