#pragma once
// The command-line programs' Ui: messages and titles go to standard error in UTF-8; questions
// and dialogs are answered from what the command line said, or with the safe default
// (Cancel, nothing chosen).

#include <mutex>
#include <optional>
#include <string>

#include "platform/ui/Ui.h"

namespace platform {

struct ConsoleAnswers {
  bool answerYes = false;                    // questions: OK instead of Cancel
  std::optional<std::string> folder;         // folder picker
  std::optional<std::string> openPath;       // open dialog
  std::optional<std::string> savePath;       // save dialog
};

class ConsoleUi final : public Ui {
 public:
  ConsoleUi() = default;
  explicit ConsoleUi(ConsoleAnswers answers) : answers_(std::move(answers)) {}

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
  void WriteLine(const std::string& line);

  ConsoleAnswers answers_;
  std::mutex mutex_;  // the output job reports from its own thread
};

}  // namespace platform
