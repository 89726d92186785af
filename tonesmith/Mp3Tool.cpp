/*
 * Checks the tool and the input file, then runs the tool under a time limit. Decoding and encoding
 * share one helper and differ in their arguments and in which path is the input.
 */
#include "tonesmith/Mp3Tool.h"

#include <chrono>

#include "common/FileUtil.h"
#include "frameweaver/output/ToolRunner.h"
#include "platform/ui/Ui.h"

namespace {

// A tool that hangs must not hold the window for ever.
constexpr std::chrono::milliseconds TOOL_TIME_LIMIT{30000};

bool RunMp3Tool(std::string& toolPath, const ToolArguments& arguments, const std::string& input,
                const std::string& output, const std::atomic<bool>* cancel) {
  if (toolPath.empty() || !FileExists(toolPath)) {
    platform::CurrentUi().ShowMessage(ENCODER_NOT_FOUND_MESSAGE, platform::MessageStyle::SystemModal);
    // toolPath is the caller's own string, so the caller sees it emptied. A missing input, below,
    // leaves it alone and shows no message here.
    toolPath.clear();
    return false;
  }
  if (!FileExists(input)) return false;
  return RunTool(toolPath, arguments, output, cancel, TOOL_TIME_LIMIT);
}

}  // namespace

bool DecodeMp3WithTool(std::string& toolPath, const std::string& mp3Path,
                       const std::string& wavPath, const std::atomic<bool>* cancel) {
  return RunMp3Tool(toolPath, DecodeMp3Arguments(mp3Path, wavPath), mp3Path, wavPath, cancel);
}

bool EncodeMp3WithTool(std::string& toolPath, const std::string& wavPath,
                       const std::string& mp3Path, const std::atomic<bool>* cancel) {
  ToolArguments arguments = EncodeMp3Arguments(wavPath, mp3Path);
  // Put in front of the arguments that EncodeMp3Arguments built.
  arguments.insert(arguments.begin(), "-V2");
  return RunMp3Tool(toolPath, arguments, wavPath, mp3Path, cancel);
}
