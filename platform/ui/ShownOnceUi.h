#pragma once
// A Ui that shows each message text once: a text already in its memory is passed over. Work
// that is repeated many times for one purpose (the preview rebuilt after every change the
// wizard makes) shares one memory, so the same problem with the same file is told once.

#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/ui/ForwardingUi.h"

namespace platform {

// The texts shown so far; shared by the threads that show through it.
class MessageMemory {
 public:
  // True the first time a text is given.
  bool FirstTime(const std::string& text);

 private:
  std::mutex mutex_;
  std::set<std::string> shown_;
};

class ShownOnceUi final : public ForwardingUi {
 public:
  ShownOnceUi(Ui& inner, std::shared_ptr<MessageMemory> memory)
      : ForwardingUi(inner), memory_(std::move(memory)) {}

  void ShowMessage(const std::string& text, MessageStyle style) override;

 private:
  std::shared_ptr<MessageMemory> memory_;
};

}  // namespace platform
