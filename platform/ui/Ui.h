#pragma once
// The one way the core reaches the user: message boxes, questions, file and folder pickers,
// the colour picker, the beep and the progress title. The GUI, the command-line programs and
// the tests each install their own implementation. Every text is code page 932.

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

enum class MessageStyle {
  Ok,           // a plain box with an OK button
  SystemModal,  // the same, kept on top of every window (general errors)
  Notice,       // a plain box that reports no problem (a backup made, what to pick next)
};

// A file dialog as the programs describe it. The filter is "label|pattern|label|pattern|".
struct FileDialogRequest {
  std::string defaultExtension;
  std::string filter;
  std::string initialName;
};

// The answer to a question with Yes, No and Cancel.
enum class Answer { Yes, No, Cancel };

struct FileDialogResult {
  std::string path;
  int filterIndex = 1;  // 1-based, as in the filter text
};

class Ui {
 public:
  virtual ~Ui() = default;

  // Blocks until the user has closed the box.
  virtual void ShowMessage(const std::string& text, MessageStyle style) = 0;
  // OK/Cancel question; true for OK.
  virtual bool Question(const std::string& text) = 0;
  // Yes/No/Cancel question; closing the box counts as Cancel.
  virtual Answer AskYesNoCancel(const std::string& text) = 0;
  // Nothing when cancelled. The save dialog asks before overwriting.
  virtual std::optional<FileDialogResult> OpenFileDialog(const FileDialogRequest& request) = 0;
  virtual std::optional<FileDialogResult> SaveFileDialog(const FileDialogRequest& request) = 0;
  virtual std::optional<std::string> BrowseFolder(const std::string& initialFolder,
                                                  const std::string& title) = 0;
  // Colours are COLORREF (0x00BBGGRR).
  virtual std::optional<uint32_t> ChooseColour(uint32_t initial) = 0;
  virtual void Beep(int frequencyHz, int durationMs) = 0;
  // The window title, which also carries the progress of long work.
  virtual void SetTitle(const std::string& title) = 0;
  // How far long work has come, for a progress bar beside the title: done of total steps;
  // a total of 0 while the end cannot be told, a negative one once the work is over.
  virtual void SetProgress(int done, int total) {
    (void)done;
    (void)total;
  }
};

// The process-wide service. Until one is installed, a console implementation that answers
// every question with its safe default is used.
Ui& CurrentUi();
void InstallUi(Ui* ui);

// Installs a service for the life of a scope and puts the previous one back afterwards.
class ScopedUi {
 public:
  explicit ScopedUi(Ui& ui);
  ~ScopedUi();
  ScopedUi(const ScopedUi&) = delete;
  ScopedUi& operator=(const ScopedUi&) = delete;

 private:
  Ui* previous_;
};

// The same for the calling thread alone: its CurrentUi is this service while the scope
// lasts, whatever the other threads use.
class ScopedThreadUi {
 public:
  explicit ScopedThreadUi(Ui& ui);
  ~ScopedThreadUi();
  ScopedThreadUi(const ScopedThreadUi&) = delete;
  ScopedThreadUi& operator=(const ScopedThreadUi&) = delete;

 private:
  Ui* previous_;
};

}  // namespace platform
