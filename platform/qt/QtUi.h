#pragma once
// The GUI's Ui: Qt dialogs over the owner window. A call from a worker thread is carried to
// the GUI thread and blocks the worker until the user has answered.

#include <QPointer>
#include <QWidget>

#include "platform/ui/Ui.h"

namespace platform {

class QtUi final : public Ui {
 public:
  // The owner parents the dialogs and carries the title; it may be set later.
  explicit QtUi(QWidget* owner = nullptr) : owner_(owner) {}
  void SetOwner(QWidget* owner) { owner_ = owner; }

  void ShowMessage(const std::string& text, MessageStyle style) override;
  bool Question(const std::string& text) override;
  Answer AskYesNoCancel(const std::string& text) override;
  std::optional<FileDialogResult> OpenFileDialog(const FileDialogRequest& request) override;
  std::optional<FileDialogResult> SaveFileDialog(const FileDialogRequest& request) override;
  std::optional<std::string> BrowseFolder(const std::string& initialFolder,
                                          const std::string& title) override;
  std::optional<uint32_t> ChooseColour(uint32_t initial) override;
  void Beep(int frequencyHz, int durationMs) override;
  void SetTitle(const std::string& title) override;

 private:
  std::optional<FileDialogResult> RunFileDialog(const FileDialogRequest& request, bool save);

  QPointer<QWidget> owner_;
};

}  // namespace platform
