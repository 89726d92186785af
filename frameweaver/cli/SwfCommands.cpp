// frameweaver-cli preview: the show as the preview movie, the scene MP3s as they are.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "common/FixedText.h"
#include "common/PathUtil.h"
#include "frameweaver/cli/CliCommands.h"
#include "frameweaver/project/ProjectFiles.h"
#include "frameweaver/swf/SwfMovie.h"

namespace {

// Options may stand anywhere among the two positional words, the project and then the movie. Every
// check on the arguments comes before the project is loaded, so a bad argument costs no loading
// and starts no movie. The result is the program's exit status; name only labels the messages.
int BuildMovieCommand(const char* name, const CliArgs& args, bool final) {
  std::vector<std::string> positional;
  std::string tool;
  SwfMovieOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    // The bounds test belongs to the match: an option given as the last word has no value, falls
    // through to the "--" branch and ends in the usage line.
    if (args[i] == "--mp3-tool" && i + 1 < args.size()) {
      tool = args[++i];
    } else if (args[i] == "--credit" && i + 1 < args.size()) {
      options.creditAddress = args[++i];
    } else if (args[i].starts_with("--")) {
      return UsageError(name);
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 2) return UsageError(name);
  auto projectPath = PathArgument(positional[0]);
  auto moviePath = PathArgument(positional[1]);
  if (!projectPath || !moviePath) return 1;
  if (LowerExtension(FileNameOf(*moviePath)) != "swf") {
    std::fprintf(stderr, "frameweaver-cli %s: the movie's name must end in .swf\n", name);
    return 1;
  }
  // Only 0x20 to 0x7E pass, so a tab, DEL or any byte of a multi-byte UTF-8 character is refused.
  // An empty address passes, since the loop then has nothing to look at.
  for (char c : options.creditAddress) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
      std::fprintf(stderr, "frameweaver-cli %s: the credit address must be plain ASCII\n", name);
      return 1;
    }
  }

  // Without --mp3-tool the tool runner finds lame on the search path.
  FrameweaverSettings settings = DefaultFrameweaverSettings();
  if (!tool.empty()) {
    auto toolPath = PathArgument(tool);
    if (!toolPath) return 1;
    // A path exactly as long as the field is refused too, which leaves a byte for the terminating
    // zero.
    if (toolPath->size() >= sizeof(settings.mp3_tool_path)) {
      std::fprintf(stderr, "frameweaver-cli %s: the MP3 tool path is too long\n", name);
      return 1;
    }
    SetFixedText(settings.mp3_tool_path, *toolPath);
  }

  // Every relative file lives in the folder the program starts in.
  auto programFolder = CurrentFolder();
  if (!programFolder) {
    std::fprintf(stderr, "frameweaver-cli %s: the current folder cannot be read\n", name);
    return 1;
  }
  auto project = std::make_unique<ProjectData>();
  if (!LoadLocalProject(*projectPath, *project)) return 1;
  if (!BuildSwfMovie(*project, *moviePath, final, *programFolder, settings, options)) return 1;
  // Echoes the word as it was typed, in UTF-8; moviePath holds the same name in code page 932 and
  // would be garbled on a UTF-8 terminal.
  std::printf("%s\n", positional[1].c_str());
  return 0;
}

}  // namespace

int RunPreviewCommand(const CliArgs& args) { return BuildMovieCommand("preview", args, false); }
