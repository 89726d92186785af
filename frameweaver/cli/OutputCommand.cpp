// frameweaver-cli output: the real output job on a project, with the job's messages handled
// here the way the main window handles them.

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>

#include "common/FileUtil.h"
#include "common/FixedText.h"
#include "common/PathUtil.h"
#include "common/ProgramFolders.h"
#include "frameweaver/cli/CliCommands.h"
#include "frameweaver/cli/TerminalQrDialog.h"
#include "frameweaver/output/ModernVideoOptions.h"
#include "frameweaver/output/OutputJob.h"
#include "frameweaver/project/ProjectFiles.h"
#include "frameweaver/server/ServerSteps.h"
#include "frameweaver/swf/SwfMovie.h"
#include "platform/process/CancelSignals.h"
#include "platform/text/Cp932.h"
#include "platform/ui/ForwardingUi.h"

namespace {

// Keeps the posted messages until the job has ended.
class QueuedOwner final : public OutputJobOwner {
 public:
  void PostMessage(uint32_t message) override {
    std::lock_guard lock(mutex_);
    messages_.push_back(message);
  }
  void SetServerPath(const std::string& path) override {
    std::lock_guard lock(mutex_);
    serverPath_ = path;
  }
  std::deque<uint32_t> Messages() {
    std::lock_guard lock(mutex_);
    return messages_;
  }
  std::string ServerPath() {
    std::lock_guard lock(mutex_);
    return serverPath_;
  }

 private:
  std::mutex mutex_;
  std::deque<uint32_t> messages_;
  std::string serverPath_;
};

// The settings of the program folder's "setup.ini" when there is one (it is not written
// back), with the command line's choices over them.
bool ReadSettings(const std::string& programFolder, FrameweaverSettings& settings) {
  settings = DefaultFrameweaverSettings();
  std::string path = SettingsFilePath(programFolder);
  if (!FileExists(path)) return true;
  return ReadExact(path, std::span(reinterpret_cast<uint8_t*>(&settings), sizeof settings));
}

void Say(const char* text) { std::printf("%s\n", platform::Cp932ForDisplay(text).c_str()); }

// Counts the messages that report a problem: every message but the notices.
class ErrorCountingUi final : public platform::ForwardingUi {
 public:
  using ForwardingUi::ForwardingUi;
  void ShowMessage(const std::string& text, platform::MessageStyle style) override {
    if (style != platform::MessageStyle::Notice) errors_.fetch_add(1);
    ForwardingUi::ShowMessage(text, style);
  }
  int Errors() const { return errors_.load(); }

 private:
  std::atomic<int> errors_{0};
};

// Every extension the output takes, as "… or .webm".
std::string OutputExtensions() {
  std::string list;
  auto kinds = OutputKinds();
  for (size_t i = 0; i < kinds.size(); ++i) {
    list += (i == 0 ? "" : i + 1 == kinds.size() ? " or " : ", ") + std::string(kinds[i].extension);
  }
  return list;
}

// --crf and --preset, which only the MP4 and WebM kinds take, within their limits.
bool CheckVideoOptions(int32_t kind, const std::optional<std::string>& crfText,
                       const std::optional<std::string>& preset, std::optional<int>& crf) {
  if (!crfText && !preset) return true;
  if (kind != OUTPUT_MP4 && kind != OUTPUT_WEBM) {
    std::fprintf(stderr, "frameweaver-cli: --crf and --preset are for .mp4 and .webm outputs only\n");
    return false;
  }
  if (crfText) {
    CrfRange range = ModernCrfRange(kind);
    char* end = nullptr;
    long value = std::strtol(crfText->c_str(), &end, 10);
    if (crfText->empty() || *end != '\0' || value < range.lowest || value > range.highest) {
      std::fprintf(stderr, "frameweaver-cli: --crf takes a whole number from %d to %d for this kind, not '%s'\n",
                   range.lowest, range.highest, crfText->c_str());
      return false;
    }
    crf = static_cast<int>(value);
  }
  if (preset && !IsModernVideoPreset(*preset)) {
    std::string names;
    for (const char* name : ModernVideoPresets()) names += std::string(names.empty() ? "" : ", ") + name;
    std::fprintf(stderr, "frameweaver-cli: --preset takes one of %s, not '%s'\n", names.c_str(), preset->c_str());
    return false;
  }
  return true;
}

int RunOutput(const CliArgs& args, std::atomic<bool>& cancel) {
  std::vector<std::string> positional;
  std::optional<std::string> mp3Tool;
  std::optional<bool> serverConversion;
  std::string credit = DEFAULT_CREDIT_ADDRESS;
  bool showStepTimes = false;
  std::optional<std::string> crfText, preset;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--step-times") {
      showStepTimes = true;
    } else if (args[i] == "--crf" && i + 1 < args.size()) {
      crfText = args[++i];
    } else if (args[i] == "--preset" && i + 1 < args.size()) {
      preset = args[++i];
    } else if (args[i] == "--credit" && i + 1 < args.size()) {
      credit = args[++i];
    } else if (args[i] == "--mp3-tool" && i + 1 < args.size()) {
      mp3Tool = PathArgument(args[++i]);
      if (!mp3Tool) return 1;
    } else if (args[i] == "--server-conversion" && i + 1 < args.size() &&
               (args[i + 1] == "on" || args[i + 1] == "off")) {
      serverConversion = args[++i] == "on";
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 2) return UsageError("output");
  auto projectPath = PathArgument(positional[0]);
  auto outputPath = PathArgument(positional[1]);
  if (!projectPath || !outputPath) return 1;
  int32_t kind = OutputKindOfExtension(LowerExtension(*outputPath).c_str());
  if (kind == 0) {
    std::fprintf(stderr, "frameweaver-cli: the output must end in %s\n", OutputExtensions().c_str());
    return 1;
  }
  std::optional<int> crf;
  if (!CheckVideoOptions(kind, crfText, preset, crf)) return 1;
  auto project = std::make_unique<ProjectData>();
  if (!LoadLocalProject(*projectPath, *project)) return 1;

  // The current folder is the program folder; reelpress lies beside this program, as it
  // lies beside the window's.
  auto programFolder = CurrentFolder();
  auto toolFolder = RunningProgramFolder();
  if (!toolFolder) {
    std::fprintf(stderr, "frameweaver-cli output: the folder of this program cannot be read\n");
    return 1;
  }
  FrameweaverSettings settings;
  if (!programFolder || !ReadSettings(*programFolder, settings)) return 1;
  // Without either, the tool runner finds lame on the search path, as the window's job does.
  if (mp3Tool) SetFixedText(settings.mp3_tool_path, *mp3Tool);
  if (serverConversion) settings.server_convert = *serverConversion ? 1 : 0;

  std::atomic<bool> busy{false};
  QueuedOwner owner;
  OutputJobEnvironment environment;
  environment.programFolder = *programFolder;
  environment.toolFolder = *toolFolder;
  environment.settings = &settings;
  environment.busy = &busy;
  environment.cancel = &cancel;
  environment.owner = &owner;
  environment.creditAddress = credit;
  OutputStepTimes times;
  environment.stepTimes = &times;
  environment.videoCrf = crf;
  environment.videoPreset = preset;

  ErrorCountingUi counting(platform::CurrentUi());
  {
    platform::ScopedUi scope(counting);
    RunOutputJob(*project, OutputJobParam{*outputPath, kind, UM_OUTPUT_DONE}, environment);
  }
  if (showStepTimes) {
    // The sound track is built while the frames render, so the first two overlap.
    std::fprintf(stderr, "step frames+avi: %.2f s\nstep sound: %.2f s\nstep wmv: %.2f s\nstep 3gp: %.2f s\n",
                 times.frames, times.sound, times.wmv, times.phoneVideo);
  }

  // The job's end, handled as the main window handles it once the job has posted it.
  std::deque<uint32_t> messages = owner.Messages();
  if (messages.empty()) return 1;  // refused or failed, after its message
  uint32_t message = messages.front();
  if (message == UM_OUTPUT_CANCELLED) {
    Say(OUTPUT_CANCELLED_MESSAGE);
    return 2;
  }
  // The job goes on past missing pictures and sounds; a file made that way is no success, and
  // it is not handed to the service either.
  if (int errors = counting.Errors(); errors > 0) {
    std::fprintf(stderr, "frameweaver-cli: %d error message%s shown during the output; %s may lack pictures or sounds\n",
                 errors, errors == 1 ? " was" : "s were", positional[1].c_str());
    return 1;
  }
  if (auto step = ServerStepOfMessage(message)) {
    TerminalQrDialog window(true);
    ServerStepJob job{owner.ServerPath(), owner.ServerPath(), project->stage_width, project->stage_height,
                      project->portrait, &cancel};
    if (!RunServerStep(*step, job, *programFolder, window) || !window.OutputDone()) return 1;
  }
  Say(OUTPUT_DONE_MESSAGE);
  return 0;
}

}  // namespace

int RunOutputCommand(const CliArgs& args) {
  // SIGINT, SIGTERM and SIGHUP cancel the job, which stops its tools and removes its work
  // files; the program then ends by that signal.
  platform::CancelSignals signals;
  int code = RunOutput(args, signals.Flag());
  signals.EndLikeTheSignal();
  return code;
}
