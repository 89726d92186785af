#pragma once
// The GUI's Ui: Qt dialogs over the owner window. A call from a worker thread is carried to
// the GUI thread and blocks the worker until the user has answered.

#include <QPointer>
#include <QWidget>

#include "platform/ui/Ui.h"

namespace platform {

// A window that shows the progress of long work (a progress bar, the desktop's task list);
// an owner that is one gets the Ui's progress on the GUI thread.
class ProgressView {
 public:
  virtual ~ProgressView() = default;
  virtual void ShowProgress(int done, int total) = 0;
};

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
  void SetProgress(int done, int total) override;

 private:
  std::optional<FileDialogResult> RunFileDialog(const FileDialogRequest& request, bool save);

  QPointer<QWidget> owner_;
};

}  // namespace platform
