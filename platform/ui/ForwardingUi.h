/*
 * Hands each call with its arguments to the wrapped Ui and returns that one's answer unchanged,
 * adding no state or locking of its own. Decorators can be stacked, since the wrapped Ui may
 * itself be a forwarding one.
 */
#pragma once
// A Ui that passes every call on to another one; a decorator derives from it and overrides
// only what it watches.

#include "platform/ui/Ui.h"

namespace platform {

class ForwardingUi : public Ui {
 public:
  explicit ForwardingUi(Ui& inner) : inner_(inner) {}

  void ShowMessage(const std::string& text, MessageStyle style) override { inner_.ShowMessage(text, style); }
  bool Question(const std::string& text) override { return inner_.Question(text); }
  Answer AskYesNoCancel(const std::string& text) override { return inner_.AskYesNoCancel(text); }
  std::optional<FileDialogResult> OpenFileDialog(const FileDialogRequest& request) override {
    return inner_.OpenFileDialog(request);
  }
  std::optional<FileDialogResult> SaveFileDialog(const FileDialogRequest& request) override {
    return inner_.SaveFileDialog(request);
  }
  std::optional<std::string> BrowseFolder(const std::string& initialFolder, const std::string& title) override {
    return inner_.BrowseFolder(initialFolder, title);
  }
  std::optional<uint32_t> ChooseColour(uint32_t initial) override { return inner_.ChooseColour(initial); }
  void Beep(int frequencyHz, int durationMs) override { inner_.Beep(frequencyHz, durationMs); }
  void SetTitle(const std::string& title) override { inner_.SetTitle(title); }
  // The base class gives this method an empty body, so without this override progress would be
  // dropped silently, with no compile error.
  void SetProgress(int done, int total) override { inner_.SetProgress(done, total); }

 private:
  // Held by reference and not owned: the wrapped Ui must outlive this object.
  Ui& inner_;
};

}  // namespace platform
