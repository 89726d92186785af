// tonesmith-cli: Tonesmith's effect chain without a window. Loads a WAV or MP3 sound as the
// editor does, applies the effects named by the flags and writes the result as a WAV file,
// or as MP3 when the output's name ends in ".mp3". MP3 goes through the MP3 tool, as in the
// editor. Messages go to standard error in UTF-8.

#include <malloc.h>
#include <stdlib.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/PathUtil.h"
#include "platform/process/CancelSignals.h"
#include "platform/process/ProgramSearch.h"
#include "platform/text/Cp932.h"
#include "platform/ui/ConsoleUi.h"
#include "tonesmith/EffectChain.h"
#include "tonesmith/EffectSettings.h"
#include "tonesmith/SoundFiles.h"

namespace {

constexpr const char* USAGE =
    "usage: tonesmith-cli IN.wav|IN.mp3 OUT.wav|OUT.mp3 [flags]\n"
    "\n"
    "flags (each may be left out; the editor's defaults apply):\n"
    "  --range START:END   frames of the source at 44100 Hz; END 0 is the end of the source\n"
    "  --reverse           play the range backwards\n"
    "  --pitch CENTS       -1200 to 1200\n"
    "  --length PERCENT    50 to 200\n"
    "  --repeat COUNT      1 to 6\n"
    "  --pattern N         0 rising, 1 growing, 2 same, 3 fading, 4 falling (default 2)\n"
    "  --eq KIND           none, low, mid or high\n"
    "  --reverb KIND       none, weak or strong\n"
    "  --mp3-tool PATH     the MP3 tool (lame) for MP3 in or out; else lame on the PATH\n";

// Where the user names the MP3 tool, said when it cannot be found.
constexpr const char* MP3_TOOL_HINT = "MP3リンクプログラムは --mp3-tool PATH で指定してください。";

struct Options {
  std::string input;   // program paths (code page 932)
  std::string output;
  std::string mp3Tool;  // empty: lame on the search path
  EffectSettings settings = DefaultEffectSettings();
};

int Refuse(const std::string& text) {
  std::fprintf(stderr, "tonesmith-cli: %s\n", text.c_str());
  return 1;
}

std::optional<int32_t> WholeNumber(std::string_view text) {
  int32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// A whole number within [low, high]; otherwise a message naming the allowed range.
bool NumberInRange(const char* flag, std::string_view text, int32_t low, int32_t high,
                   const char* unit, int32_t& value) {
  auto number = WholeNumber(text);
  if (!number || *number < low || *number > high) {
    Refuse(std::string(flag) + " takes a whole number from " + std::to_string(low) + " to " +
           std::to_string(high) + unit + ", not '" + std::string(text) + "'");
    return false;
  }
  value = *number;
  return true;
}

std::optional<std::string> PathArgument(const char* utf8) {
  auto path = platform::Utf8ToCp932(utf8);
  if (!path) Refuse(std::string(utf8) + ": this path has characters code page 932 cannot hold");
  return path;
}

// The flags as settings; nothing (after a message) when a flag or its value is refused.
std::optional<Options> ParseArguments(int argc, char** argv) {
  Options options;
  std::vector<const char*> paths;
  EffectSettings& s = options.settings;
  for (int i = 1; i < argc; ++i) {
    const std::string_view flag = argv[i];
    if (flag.rfind("--", 0) != 0) {
      paths.push_back(argv[i]);
      continue;
    }
    if (flag == "--reverse") {
      s.reverse = 1;
      continue;
    }
    if (i + 1 >= argc) {
      Refuse(std::string(flag) + " needs a value");
      return std::nullopt;
    }
    const std::string_view value = argv[++i];
    bool ok = true;
    if (flag == "--mp3-tool") {
      auto tool = PathArgument(std::string(value).c_str());
      ok = tool.has_value();
      if (ok) options.mp3Tool = *tool;
    } else if (flag == "--pitch") {
      ok = NumberInRange("--pitch", value, MIN_PITCH, MAX_PITCH, " cents", s.pitch);
    } else if (flag == "--length") {
      ok = NumberInRange("--length", value, MIN_LENGTH, MAX_LENGTH, " percent", s.length);
    } else if (flag == "--repeat") {
      ok = NumberInRange("--repeat", value, MIN_REPEAT_COUNT, MAX_REPEAT_COUNT, "", s.repeat_count);
    } else if (flag == "--pattern") {
      ok = NumberInRange("--pattern", value, REPEAT_RISING, REPEAT_FALLING, "", s.repeat_pattern);
    } else if (flag == "--eq") {
      constexpr const char* NAMES[] = {"none", "low", "mid", "high"};  // EQUALISER_PRESETS rows
      ok = false;
      for (size_t row = 0; row < 4; ++row) {
        if (value == NAMES[row]) {
          ApplyEqualiserPreset(s, EQUALISER_PRESETS[row]);
          ok = true;
        }
      }
      if (!ok) Refuse("--eq takes none, low, mid or high, not '" + std::string(value) + "'");
    } else if (flag == "--reverb") {
      constexpr const char* NAMES[] = {"none", "weak", "strong"};  // REVERB_PRESETS rows
      ok = false;
      for (size_t row = 0; row < 3; ++row) {
        if (value == NAMES[row]) {
          ApplyReverbPreset(s, REVERB_PRESETS[row]);
          ok = true;
        }
      }
      if (!ok) Refuse("--reverb takes none, weak or strong, not '" + std::string(value) + "'");
    } else if (flag == "--range") {
      const size_t colon = value.find(':');
      std::optional<int32_t> start, end;
      if (colon != std::string_view::npos) {
        start = WholeNumber(value.substr(0, colon));
        end = WholeNumber(value.substr(colon + 1));
      }
      ok = start && end && *start >= 0 && *end >= 0 && (*end == 0 || *start < *end);
      if (!ok) {
        Refuse("--range takes START:END in frames with 0 <= START < END (END 0 is the end "
               "of the source), not '" + std::string(value) + "'");
      } else {
        s.range_start = *start;
        s.range_end = *end;
      }
    } else {
      Refuse("unknown flag " + std::string(flag) + " (try --help)");
      return std::nullopt;
    }
    if (!ok) return std::nullopt;
  }
  if (paths.size() != 2) {
    std::fputs(USAGE, stderr);
    return std::nullopt;
  }
  auto input = PathArgument(paths[0]);
  auto output = PathArgument(paths[1]);
  if (!input || !output) return std::nullopt;
  options.input = *input;
  options.output = *output;
  return options;
}

// Loads, applies the effects and saves; stops early once files.cancel is set.
int Run(const Options& options, SoundFileContext& files) {
  std::optional<CWaveSound> source = LoadSoundFile(options.input, files);
  if (!source || files.cancel->load()) return 1;

  // The range is in frames of the source as the editor holds it (44100 Hz).
  const EffectSettings& settings = options.settings;
  const uint32_t frames = source->Frames();
  const auto start = static_cast<uint32_t>(settings.range_start);
  const auto end = static_cast<uint32_t>(settings.range_end);
  if (end > frames || (end == 0 && start >= frames && start > 0)) {
    return Refuse("--range must lie within the source's " + std::to_string(frames) +
                  " frames: 0 <= START < END <= " + std::to_string(frames) +
                  " (END 0 is the end of the source)");
  }

  auto result = ApplyEffects(*source, settings);
  if (files.cancel->load()) return 1;
  // An empty source gives an empty result.
  const CWaveSound& written = result ? *result : *source;
  return SaveSoundFile(written, options.output, HasMp3Extension(options.output), files) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(USAGE, stdout);
      return 0;
    }
  }
  auto options = ParseArguments(argc, argv);
  if (!options) return 1;
  // Each step of the chain builds whole new sounds of megabytes: keeping freed blocks in the
  // heap spares the kernel mapping and zeroing fresh pages for every one of them.
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  mallopt(M_TOP_PAD, 64 << 20);

  platform::ConsoleUi console;
  platform::ScopedUi scope(console);
  // SIGINT, SIGTERM and SIGHUP stop the MP3 tool and leave neither work files nor a half
  // result; the program then ends by that signal.
  platform::CancelSignals signals;
  SoundFileContext files{options->mp3Tool, "", MP3_TOOL_HINT, &signals.Flag()};
  if (files.toolPath.empty()) files.toolPath = platform::Utf8ToCp932(platform::FindProgramOnPath("lame")).value_or("");
  // MP3 work files go to a folder of their own, never beside the user's files.
  std::string scratch;
  if (HasMp3Extension(options->input) || HasMp3Extension(options->output)) {
    scratch = (std::filesystem::temp_directory_path() / "tonesmith-XXXXXX").string();
    auto folder = ::mkdtemp(scratch.data()) ? platform::Utf8ToCp932(scratch) : std::nullopt;
    if (!folder) {
      std::filesystem::remove_all(scratch);
      return Refuse("no temporary folder for the MP3 tool's work files");
    }
    files.tempFolder = *folder;
  }
  const int status = Run(*options, files);
  if (!scratch.empty()) std::filesystem::remove_all(scratch);
  signals.EndLikeTheSignal();
  return status;
}
