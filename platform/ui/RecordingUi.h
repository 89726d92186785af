#pragma once
// The tests' Ui: records every message, question, title and beep, and answers questions and
// dialogs from a script set up by the test. An unscripted question or dialog gets the safe
// default (Cancel, nothing chosen) and is recorded like any other.

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Ui.h"

namespace platform {

class RecordingUi final : public Ui {
 public:
  struct Message {
    std::string text;
    MessageStyle style;
  };
  struct Beeped {
    int frequencyHz;
    int durationMs;
  };

  // What happened, in order.
  std::vector<Message> messages;
  std::vector<std::string> questions;
  std::vector<std::string> titles;
  std::vector<Beeped> beeps;
  std::vector<FileDialogRequest> fileDialogs;
  std::vector<std::string> folderTitles;
  std::vector<uint32_t> colourStarts;  // the colour each colour dialog started at
  std::vector<std::pair<int, int>> progress;  // done, total

  // What the user will answer, first in first out.
  std::deque<bool> questionAnswers;
  std::deque<Answer> yesNoCancelAnswers;
  std::deque<std::optional<FileDialogResult>> fileAnswers;
  std::deque<std::optional<std::string>> folderAnswers;
  std::deque<std::optional<uint32_t>> colourAnswers;

  // The texts of the messages shown, in order.
  std::vector<std::string> MessageTexts() const;
  // The title set last; empty when none was. Safe while workers set titles.
  std::string LastTitle() const;

  void ShowMessage(const std::string& text, MessageStyle style) override;
  bool Question(const std::string& text) override;
  // Recorded in questions too.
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
  std::optional<FileDialogResult> NextFileAnswer(const FileDialogRequest& request);

  mutable std::mutex mutex_;  // workers may report while the test thread reads
};

}  // namespace platform
