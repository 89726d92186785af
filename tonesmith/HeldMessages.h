#pragma once
// Holds back the messages that the thread which made it shows while it lives, so that a step
// made of several smaller ones can show one message of its own when it fails, instead of
// one per detail; messages of other threads pass as they come.

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/ForwardingUi.h"

class HeldMessages final : public platform::ForwardingUi {
 public:
  // Installs itself as the process's Ui, over the one installed now.
  HeldMessages();
  // Puts the previous Ui back; what is still held is dropped.
  ~HeldMessages() override;
  HeldMessages(const HeldMessages&) = delete;
  HeldMessages& operator=(const HeldMessages&) = delete;

  void ShowMessage(const std::string& text, platform::MessageStyle style) override;

  // Whether one of the held messages has this text.
  bool Holds(const std::string& text) const;
  // Puts the previous Ui back and shows the held messages through it, in order.
  void Release();

 private:
  struct Held {
    std::string text;
    platform::MessageStyle style;
  };

  std::thread::id thread_;
  std::vector<Held> held_;
  std::optional<platform::ScopedUi> scope_;
};
