/*
 * Enters a text in the memory before passing it on, so threads racing with the same text show it
 * once.
 */
#include "platform/ui/ShownOnceUi.h"

namespace platform {

bool MessageMemory::FirstTime(const std::string& text) {
  std::lock_guard lock(mutex_);
  return shown_.insert(text).second;
}

void ShownOnceUi::ShowMessage(const std::string& text, MessageStyle style) {
  if (memory_->FirstTime(text)) ForwardingUi::ShowMessage(text, style);
}

}  // namespace platform
