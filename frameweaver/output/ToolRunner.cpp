#include "frameweaver/output/ToolRunner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <optional>

#include "common/FileUtil.h"
#include "common/FixedText.h"
#include "common/PathUtil.h"
#include "platform/process/ProgramSearch.h"
#include "platform/process/RunProcess.h"
#include "platform/ui/Ui.h"

namespace {

constexpr const char* ENCODER_NOT_FOUND = "エンコーダが見つかりませんでした。";
constexpr const char* DECODE_TOOL_PROMPT =
    "MP3をWAVファイルに変換するための外部プログラムを指定してください。";
constexpr const char* ENCODE_TOOL_PROMPT =
    "WAVファイルをMP3に変換するための外部プログラムを指定してください。";
constexpr const char* NO_SUCH_FILE = "指定されたファイルが存在しません。";

enum class ToolRun { Missing, Failed, Done };

// A path given as an argument word; one beginning with "-" would be read as an option.
std::string PathWord(const std::string& path) {
  return !path.empty() && path[0] == '-' ? "./" + path : path;
}

// What the directory says about a file, to tell a file the tool wrote from one that was
// already there before it ran.
struct FileStamp {
  bool exists = false;
  struct stat info {};
};

FileStamp StampOf(const std::string& nativePath) {
  FileStamp stamp;
  stamp.exists = ::stat(nativePath.c_str(), &stamp.info) == 0 && S_ISREG(stamp.info.st_mode);
  return stamp;
}

bool WasWritten(const FileStamp& before, const FileStamp& after) {
  if (!after.exists) return false;
  if (!before.exists) return true;
  const struct stat& a = before.info;
  const struct stat& b = after.info;
  return a.st_dev != b.st_dev || a.st_ino != b.st_ino || a.st_size != b.st_size ||
         a.st_mtim.tv_sec != b.st_mtim.tv_sec || a.st_mtim.tv_nsec != b.st_mtim.tv_nsec ||
         a.st_ctim.tv_sec != b.st_ctim.tv_sec || a.st_ctim.tv_nsec != b.st_ctim.tv_nsec;
}

void ShowEncoderNotFound() {
  platform::CurrentUi().ShowMessage(ENCODER_NOT_FOUND, platform::MessageStyle::SystemModal);
}

// quiet: a missing tool is not shown either (the caller reports it).
ToolRun RunToolFor(const std::string& toolPath, const ToolArguments& arguments,
                   const std::string& expectedOutput, const std::atomic<bool>* cancel,
                   std::chrono::milliseconds timeLimit = std::chrono::milliseconds{0}, bool quiet = false) {
  if (!FileExists(toolPath)) {
    if (!quiet) ShowEncoderNotFound();
    return ToolRun::Missing;
  }
  auto tool = NativePath(toolPath);
  auto output = NativePath(expectedOutput);
  if (!tool || !output) return ToolRun::Failed;
  std::vector<std::string> words;
  for (const std::string& argument : arguments) {
    auto word = NativePath(argument);
    if (!word) return ToolRun::Failed;
    words.push_back(std::move(*word));
  }

  FileStamp before = StampOf(*output);
  platform::ProcessOptions options;
  options.cancel = cancel;
  options.timeLimit = timeLimit;
  platform::ProcessResult result = platform::RunProcess(*tool, words, options);
  if (result.end == platform::ProcessEnd::NotStarted) {
    // A file that is there but cannot be run is no tool either.
    if (!quiet) ShowEncoderNotFound();
    return ToolRun::Missing;
  }
  bool written = WasWritten(before, StampOf(*output));
  if (result.EndedNormally() && written) return ToolRun::Done;
  if (written) ::unlink(output->c_str());  // what a failed or stopped tool left half-written
  return ToolRun::Failed;
}

// The tool of FindMp3Tool, else the one the user picks after the prompt; the pick is kept in
// the block. Empty, after its message, when none is picked.
std::string FindOrAskMp3Tool(FrameweaverSettings& settings, const char* prompt) {
  std::string tool = FindMp3Tool(settings);
  if (!tool.empty()) return tool;
  platform::Ui& ui = platform::CurrentUi();
  ui.ShowMessage(prompt, platform::MessageStyle::Notice);
  auto picked = ui.OpenFileDialog({"", MP3_TOOL_FILTER, ""});
  if (!picked || picked->path.empty()) {
    ui.ShowMessage(NO_SUCH_FILE, platform::MessageStyle::Ok);
    return {};
  }
  // A path too long for the block is used this once rather than kept cut short.
  if (picked->path.size() < sizeof(settings.mp3_tool_path)) SetFixedText(settings.mp3_tool_path, picked->path);
  return picked->path;
}

// A tool that cannot be found is cleared from the block, so that the next call asks again.
ToolRun RunMp3Tool(const std::string& tool, const ToolArguments& arguments, const std::string& expectedOutput,
                   FrameweaverSettings& settings, const std::atomic<bool>* cancel) {
  ToolRun run = RunToolFor(tool, arguments, expectedOutput, cancel);
  if (run == ToolRun::Missing) std::memset(settings.mp3_tool_path, 0, sizeof(settings.mp3_tool_path));
  return run;
}

}  // namespace

bool RunTool(const std::string& toolPath, const ToolArguments& arguments,
             const std::string& expectedOutput, const std::atomic<bool>* cancel,
             std::chrono::milliseconds timeLimit) {
  return RunToolFor(toolPath, arguments, expectedOutput, cancel, timeLimit) == ToolRun::Done;
}

ToolArguments DecodeMp3Arguments(const std::string& mp3Path, const std::string& wavPath) {
  return {"--decode", PathWord(mp3Path), PathWord(wavPath)};
}

ToolArguments EncodeMp3Arguments(const std::string& wavPath, const std::string& mp3Path) {
  return {PathWord(wavPath), PathWord(mp3Path)};
}

ToolArguments AviToWmvArguments(const std::string& aviPath, const std::string& wmvPath,
                                int width, int height) {
  return {PathWord(aviPath), PathWord(wmvPath), std::to_string(width), std::to_string(height),
          std::to_string(width), std::to_string(height)};
}

std::string FindMp3Tool(const FrameweaverSettings& settings) {
  std::string stored = FixedText(settings.mp3_tool_path);
  if (!stored.empty()) return stored;
  std::string lame = platform::FindProgramOnPath("lame");
  return lame.empty() ? std::string() : ProgramPath(lame).value_or("");
}

bool DecodeMp3(const std::string& mp3Path, const std::string& wavPath,
               FrameweaverSettings& settings, const std::atomic<bool>* cancel) {
  return Mp3Decoder(settings, cancel).Decode(mp3Path, wavPath);
}

bool EncodeMp3(const std::string& wavPath, const std::string& mp3Path,
               FrameweaverSettings& settings, const std::atomic<bool>* cancel) {
  std::string tool = FindOrAskMp3Tool(settings, ENCODE_TOOL_PROMPT);
  return !tool.empty() &&
         RunMp3Tool(tool, EncodeMp3Arguments(wavPath, mp3Path), mp3Path, settings, cancel) == ToolRun::Done;
}

bool DecodeMp3With(const std::string& tool, const std::string& mp3Path, const std::string& wavPath,
                   const std::atomic<bool>* cancel) {
  return RunToolFor(tool, DecodeMp3Arguments(mp3Path, wavPath), wavPath, cancel, std::chrono::milliseconds{0},
                    true) == ToolRun::Done;
}

bool Mp3Decoder::Decode(const std::string& mp3Path, const std::string& wavPath) {
  if (!tool_) tool_ = FindOrAskMp3Tool(settings_, DECODE_TOOL_PROMPT);
  if (tool_->empty()) return false;
  ToolRun run = RunMp3Tool(*tool_, DecodeMp3Arguments(mp3Path, wavPath), wavPath, settings_, cancel_);
  if (run == ToolRun::Missing) tool_->clear();
  return run == ToolRun::Done;
}

bool ConvertAviToWmv(const std::string& toolFolder, const std::string& aviPath, const std::string& wmvPath,
                     int width, int height, const std::atomic<bool>* cancel) {
  std::string tool = JoinPath(toolFolder, REELPRESS_NAME);
  return RunTool(tool, AviToWmvArguments(aviPath, wmvPath, width, height), wmvPath, cancel);
}
