/*
 * Replies to every request without waiting for input: the answers given at construction serve each
 * call unchanged, so a repeated question gets the same reply. Texts are made printable first and
 * reach standard error through one locked writer; the beep takes the same lock itself.
 */
#include "platform/ui/ConsoleUi.h"

#include <cstdio>

#include "platform/text/Cp932.h"

namespace platform {

// The lock spans text, newline and flush, so lines from two threads cannot mix.
void ConsoleUi::WriteLine(const std::string& line) {
  std::lock_guard lock(mutex_);
  std::fputs(line.c_str(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

void ConsoleUi::ShowMessage(const std::string& text, MessageStyle) {
  WriteLine(Cp932ForDisplay(text));
}

bool ConsoleUi::Question(const std::string& text) {
  WriteLine(Cp932ForDisplay(text) + (answers_.answerYes ? " -> OK" : " -> Cancel"));
  return answers_.answerYes;
}

Answer ConsoleUi::AskYesNoCancel(const std::string& text) {
  // Nothing the console can be asked this way may be lost by a default: it cancels.
  WriteLine(Cp932ForDisplay(text) + " -> Cancel");
  return Answer::Cancel;
}

std::optional<FileDialogResult> ConsoleUi::OpenFileDialog(const FileDialogRequest&) {
  if (!answers_.openPath) return std::nullopt;
  // The request's filter is not looked at: the first row is reported whatever extension the path
  // has.
  return FileDialogResult{*answers_.openPath, 1};
}

std::optional<FileDialogResult> ConsoleUi::SaveFileDialog(const FileDialogRequest&) {
  if (!answers_.savePath) return std::nullopt;
  return FileDialogResult{*answers_.savePath, 1};
}

std::optional<std::string> ConsoleUi::BrowseFolder(const std::string&, const std::string&) {
  return answers_.folder;
}

std::optional<uint32_t> ConsoleUi::ChooseColour(uint32_t) { return std::nullopt; }

void ConsoleUi::Beep(int, int) {
  std::lock_guard lock(mutex_);
  std::fputc('\a', stderr);
  std::fflush(stderr);
}

void ConsoleUi::SetTitle(const std::string& title) { WriteLine("[" + Cp932ForDisplay(title) + "]"); }

}  // namespace platform
