#pragma once
// Tonesmith's end of the per-user local socket: a Frameweaver that starts a new Tonesmith
// first asks the running one to quit through it.

#include <QObject>

#include <functional>
#include <string>

class QLocalServer;

class TonesmithInstanceServer final : public QObject {
 public:
  // Listens on the user's Tonesmith name; quit runs when a client writes the quit request.
  explicit TonesmithInstanceServer(std::function<void()> quit, QObject* parent = nullptr);

  bool Listening() const;

 private:
  void Accept();

  QLocalServer* server_ = nullptr;
  std::function<void()> quit_;
};
