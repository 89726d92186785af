#pragma once
// The one place where Frameweaver starts its outside tools: the MP3 tool (decoding a scene's
// MP3 to WAV, encoding a chosen WAV to MP3) and reelpress (AVI to WMV). Paths are code page
// 932 program paths. Each call waits until its tool has ended, or until cancel (when given)
// is set, which stops the tool. A call succeeds when the tool ended normally and wrote its
// output file.

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "frameweaver/project/FrameweaverSettings.h"

// The words a tool is given after its own name; each path is one word, whatever it holds.
using ToolArguments = std::vector<std::string>;

// The name of the WMV converter in the program folder.
constexpr const char* REELPRESS_NAME = "reelpress";

// The MP3 tool picker's filter. Programs on Linux have no ".exe"; any file may be the tool.
constexpr const char* MP3_TOOL_FILTER = "programs|*|";

// Runs the tool and waits for it. A tool that cannot be opened or started shows
// "エンコーダが見つかりませんでした。" (on top of every window) and fails. Otherwise true
// when the tool ended normally and expectedOutput was written by it; a tool that fails or
// writes nothing fails silently, and a half-written output of a failed run is removed. A
// tool still running after timeLimit (zero: no limit) is stopped and fails.
bool RunTool(const std::string& toolPath, const ToolArguments& arguments,
             const std::string& expectedOutput, const std::atomic<bool>* cancel = nullptr,
             std::chrono::milliseconds timeLimit = std::chrono::milliseconds{0});

// "--decode", the MP3 path, the WAV path.
ToolArguments DecodeMp3Arguments(const std::string& mp3Path, const std::string& wavPath);
// The WAV path, the MP3 path.
ToolArguments EncodeMp3Arguments(const std::string& wavPath, const std::string& mp3Path);
// The AVI path, the WMV path, width, height, width, height.
ToolArguments AviToWmvArguments(const std::string& aviPath, const std::string& wmvPath,
                                int width, int height);

// The MP3 tool a call runs: the one kept in the settings block, else lame on the search path
// (which is not kept, so that the block stays as the user left it). Empty when there is
// neither.
std::string FindMp3Tool(const FrameweaverSettings& settings);

// The MP3 tool of FindMp3Tool. When there is none the user is asked to pick one and the pick
// is kept in the block; a tool that cannot be found is also cleared from the block, so that
// the next call asks again.
bool DecodeMp3(const std::string& mp3Path, const std::string& wavPath,
               FrameweaverSettings& settings, const std::atomic<bool>* cancel = nullptr);
bool EncodeMp3(const std::string& wavPath, const std::string& mp3Path,
               FrameweaverSettings& settings, const std::atomic<bool>* cancel = nullptr);

// Decodes one MP3 after another with one tool, found or asked for at the first decode only:
// the scene sounds of one output. Once there is no tool (none picked, or it cannot be run)
// the remaining decodes fail at once, without asking again.
class Mp3Decoder {
 public:
  Mp3Decoder(FrameweaverSettings& settings, const std::atomic<bool>* cancel)
      : settings_(settings), cancel_(cancel) {}
  bool Decode(const std::string& mp3Path, const std::string& wavPath);
  // The tool the first decode found or was given; empty before it and once there is none.
  std::string Tool() const { return tool_.value_or(""); }

 private:
  FrameweaverSettings& settings_;
  const std::atomic<bool>* cancel_;
  std::optional<std::string> tool_;  // empty text: there is none
};

// Decodes with a tool found before, from any thread, and shows nothing: a failure is left
// to Mp3Decoder::Decode, which tells the user as ever.
bool DecodeMp3With(const std::string& tool, const std::string& mp3Path, const std::string& wavPath,
                   const std::atomic<bool>* cancel);

// reelpress in the tool folder.
bool ConvertAviToWmv(const std::string& toolFolder, const std::string& aviPath, const std::string& wmvPath,
                     int width, int height, const std::atomic<bool>* cancel = nullptr);
