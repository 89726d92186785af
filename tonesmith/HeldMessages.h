#pragma once
// Holds back the messages that the thread which made it shows while it lives, so that a step
// made of several smaller ones can show one message of its own when it fails, instead of
// one per detail; other threads show theirs as before.

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ForwardingUi.h"

class HeldMessages final : public platform::ForwardingUi {
 public:
  // Stands in for this thread's Ui, passing on everything but the messages.
  HeldMessages();
  // Puts this thread's Ui back; what is still held is dropped.
  ~HeldMessages() override;
  HeldMessages(const HeldMessages&) = delete;
  HeldMessages& operator=(const HeldMessages&) = delete;

  void ShowMessage(const std::string& text, platform::MessageStyle style) override;

  // Whether one of the held messages has this text.
  bool Holds(const std::string& text) const;
  // Puts this thread's Ui back and shows the held messages through it, in order.
  void Release();

 private:
  struct Held {
    std::string text;
    platform::MessageStyle style;
  };

  std::vector<Held> held_;
  std::optional<platform::ScopedThreadUi> scope_;
};
