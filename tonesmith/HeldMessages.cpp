/*
 * Collects messages in held_ while scope_ is in place, then replays or drops them.
 */
#include "tonesmith/HeldMessages.h"

#include <algorithm>

HeldMessages::HeldMessages() : ForwardingUi(platform::CurrentUi()) { scope_.emplace(*this); }

HeldMessages::~HeldMessages() { scope_.reset(); }

void HeldMessages::ShowMessage(const std::string& text, platform::MessageStyle style) {
  held_.push_back({text, style});
}

bool HeldMessages::Holds(const std::string& text) const {
  return std::any_of(held_.begin(), held_.end(), [&text](const Held& m) { return m.text == text; });
}

void HeldMessages::Release() {
  // Must come first: with the scope still in place, CurrentUi would lead back to this object and
  // the messages would be held again.
  scope_.reset();
  std::vector<Held> held = std::move(held_);
  held_.clear();
  for (const Held& m : held) platform::CurrentUi().ShowMessage(m.text, m.style);
}
