/*
 * Each call takes the mutex, appends what it was given to a record and, where a reply is due,
 * removes the front entry of the matching script. One lock covers both steps, so even with several
 * threads the order of the records is the order in which the answers were used.
 */
#include "platform/ui/RecordingUi.h"

namespace platform {
namespace {

// Call with the mutex held, since it changes the queue. A queue of Yes, No gives Yes, then No,
// then the fallback from there on.
template <typename T>
T TakeFront(std::deque<T>& queue, T fallback) {
  if (queue.empty()) return fallback;
  T value = std::move(queue.front());
  queue.pop_front();
  return value;
}

}  // namespace

std::vector<std::string> RecordingUi::MessageTexts() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> texts;
  for (const Message& m : messages) texts.push_back(m.text);
  return texts;
}

void RecordingUi::ShowMessage(const std::string& text, MessageStyle style) {
  std::lock_guard lock(mutex_);
  messages.push_back({text, style});
}

bool RecordingUi::Question(const std::string& text) {
  std::lock_guard lock(mutex_);
  questions.push_back(text);
  return TakeFront(questionAnswers, false);
}

Answer RecordingUi::AskYesNoCancel(const std::string& text) {
  std::lock_guard lock(mutex_);
  questions.push_back(text);
  return TakeFront(yesNoCancelAnswers, Answer::Cancel);
}

// Open and save dialogs share one record and one script, so answers must be queued in the order
// the dialogs come, whatever their kind. It locks the mutex itself, which is not recursive, so a
// caller must not hold it.
std::optional<FileDialogResult> RecordingUi::NextFileAnswer(const FileDialogRequest& request) {
  std::lock_guard lock(mutex_);
  fileDialogs.push_back(request);
  // The type is spelled out because std::nullopt has a type of its own and T could not be deduced.
  return TakeFront<std::optional<FileDialogResult>>(fileAnswers, std::nullopt);
}

std::optional<FileDialogResult> RecordingUi::OpenFileDialog(const FileDialogRequest& request) {
  return NextFileAnswer(request);
}

std::optional<FileDialogResult> RecordingUi::SaveFileDialog(const FileDialogRequest& request) {
  return NextFileAnswer(request);
}

std::optional<std::string> RecordingUi::BrowseFolder(const std::string&, const std::string& title) {
  std::lock_guard lock(mutex_);
  folderTitles.push_back(title);
  return TakeFront<std::optional<std::string>>(folderAnswers, std::nullopt);
}

std::optional<uint32_t> RecordingUi::ChooseColour(uint32_t initial) {
  std::lock_guard lock(mutex_);
  colourStarts.push_back(initial);
  return TakeFront<std::optional<uint32_t>>(colourAnswers, std::nullopt);
}

void RecordingUi::Beep(int frequencyHz, int durationMs) {
  std::lock_guard lock(mutex_);
  beeps.push_back({frequencyHz, durationMs});
}

std::string RecordingUi::LastTitle() const {
  std::lock_guard lock(mutex_);
  // The copy is made while the lock is held, so a later title cannot change it.
  return titles.empty() ? std::string() : titles.back();
}

void RecordingUi::SetProgress(int done, int total) {
  std::lock_guard lock(mutex_);
  progress.emplace_back(done, total);
}

void RecordingUi::SetTitle(const std::string& title) {
  std::lock_guard lock(mutex_);
  titles.push_back(title);
}

}  // namespace platform
