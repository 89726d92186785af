/*
 * Decides where a program reads its data, finds its companion programs and writes its files.
 * RunningProgramSurroundings collects the inputs, DecideProgramFolders chooses from them without
 * creating anything, and FindProgramFolders then makes the writable folder and reports problems.
 * Work is done on native paths, and the chosen folders are converted to code page 932 only at the
 * end. A result holds either folders or a problem text.
 */
#include "common/ProgramFolders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/PathUtil.h"
#include "platform/ui/Ui.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* DATA_MARK = "skin";
constexpr const char* INSTALLED_DATA = "../share/frameweaver";

constexpr const char* NO_PROGRAM_MESSAGE = "プログラムの場所が分かりません。";
constexpr const char* NO_DATA_MESSAGE = "プログラムのデータ(skin フォルダ)が見つかりません。次の場所を探しました:";
constexpr const char* NO_HOME_MESSAGE =
    "ユーザーのデータフォルダが決められません。HOME または XDG_DATA_HOME を設定してください。";
constexpr const char* NOT_NAMEABLE_MESSAGE = "フォルダの名前にプログラムで扱えない文字があります。";
constexpr const char* NOT_MADE_MESSAGE = "作業フォルダを作成できません:";

bool IsFolder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// Asks the file system rather than comparing texts, so two spellings of one folder count as equal.
// A folder that cannot be examined counts as different.
bool SameFolder(const fs::path& a, const fs::path& b) {
  std::error_code error;
  return fs::equivalent(a, b, error) && !error;
}

// A native path for a message; "(?)" for one the program cannot spell.
std::string Shown(const fs::path& path) { return ProgramPath(path.string()).value_or("(?)"); }

FoundFolders Problem(std::string message) { return {std::nullopt, std::move(message)}; }

std::optional<fs::path> UserFolder(const ProgramSurroundings& where, std::string_view userFolder) {
  fs::path base(where.xdgDataHome);
  // An empty path is not absolute either, so an unset variable takes the same branch as a relative
  // one. HOME must be absolute too, or there is no user folder.
  if (!base.is_absolute()) {
    if (where.home.empty() || !fs::path(where.home).is_absolute()) return std::nullopt;
    base = fs::path(where.home) / ".local/share";
  }
  return base / fs::path(userFolder);
}

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

FoundFolders DecideProgramFolders(const ProgramSurroundings& where, std::string_view userFolder) {
  fs::path executable(where.executable);
  // Also catches an empty path, which is what remains when the link to the executable could not be
  // read.
  if (!executable.is_absolute()) return Problem(NO_PROGRAM_MESSAGE);
  fs::path programs = executable.parent_path();

  // With the program in /usr/bin this gives /usr/share/frameweaver.
  fs::path installed = (programs / INSTALLED_DATA).lexically_normal();
  std::optional<fs::path> data;
  // The order matters: data beside the executable wins over installed data when both exist.
  for (const fs::path& candidate : {programs, installed}) {
    if (IsFolder(candidate / DATA_MARK)) {
      data = candidate;
      break;
    }
  }
  if (!data) return Problem(std::string(NO_DATA_MESSAGE) + "\n" + Shown(programs) + "\n" + Shown(installed));

  // Only a ready program folder is written in, never an installed program's folder.
  fs::path writable(where.currentFolder);
  // Comparing data with programs as text is enough, since data is a copy of one of the two
  // candidates. The current folder comes from elsewhere and may be spelled differently, so it
  // needs SameFolder. An unknown current folder leads to the user's folder.
  if (*data != programs || writable.empty() || !SameFolder(writable, programs)) {
    auto user = UserFolder(where, userFolder);
    if (!user) return Problem(NO_HOME_MESSAGE);
    writable = *user;
  }

  ProgramFolders folders;
  const std::pair<const fs::path*, std::string*> named[] = {
      {&*data, &folders.data}, {&programs, &folders.programs}, {&writable, &folders.writable}};
  // One folder that cannot be spelled in code page 932 fails the whole decision, so callers never
  // get a partly filled set.
  for (auto [native, target] : named) {
    auto path = ProgramPath(native->string());
    if (!path) return Problem(NOT_NAMEABLE_MESSAGE);
    *target = *path;
  }
  return {folders, ""};
}

ProgramSurroundings RunningProgramSurroundings() {
  ProgramSurroundings where;
  std::error_code error;
  fs::path executable = fs::read_symlink("/proc/self/exe", error);
  if (!error) where.executable = executable.string();
  // A successful call clears the error left by the link read, so one failure does not discard the
  // other value.
  fs::path current = fs::current_path(error);
  if (!error) where.currentFolder = current.string();
  where.xdgDataHome = EnvironmentValue("XDG_DATA_HOME");
  where.home = EnvironmentValue("HOME");
  return where;
}

std::optional<ProgramFolders> FindProgramFolders(std::string_view userFolder) {
  FoundFolders found = DecideProgramFolders(RunningProgramSurroundings(), userFolder);
  if (found.folders) {
    auto writable = NativePath(found.folders->writable);
    std::error_code error;
    // create_directories gives false when the folder already exists, so its result is ignored and
    // the folder itself is tested afterwards.
    if (writable && (fs::create_directories(*writable, error), IsFolder(*writable))) return found.folders;
    found.problem = std::string(NOT_MADE_MESSAGE) + "\n" + found.folders->writable;
  }
  platform::CurrentUi().ShowMessage(found.problem, platform::MessageStyle::Ok);
  return std::nullopt;
}

// Needs only the executable's location, so it works without a skin folder or a writable folder and
// shows no message of its own.
std::optional<std::string> RunningProgramFolder() {
  fs::path executable(RunningProgramSurroundings().executable);
  if (executable.empty()) return std::nullopt;
  return ProgramPath(executable.parent_path().string());
}
