// frameweaver-cli: Frameweaver without windows. Messages go to standard error in UTF-8.

#include <cstdio>
#include <cstring>
#include <string>

#include "frameweaver/cli/CliCommands.h"
#include "platform/text/Cp932.h"
#include "platform/ui/ConsoleUi.h"

namespace {

// One table serves the help text, the usage lines and the dispatch in main. A handler passes its
// own name to UsageError as a literal, so renaming an entry here means changing that literal too,
// or its usage line is no longer printed.
constexpr CliCommand COMMANDS[] = {
    {"list", "PROJECT", "print the scene list of a .fwb or .fwx project", RunListCommand},
    {"pack", "IN.fwb OUT.fwx", "save a project packed with its pictures and sounds", RunPackCommand},
    {"unpack", "IN.fwx FOLDER", "extract a packed project and write FOLDER/<name>.fwb", RunUnpackCommand},
    {"frames", "PROJECT OUT.avi [--turn] [--keep-frames FOLDER]",
     "render the show into a video-only AVI; --turn turns every frame a quarter counter-clockwise, as a portrait "
     "stage's phone video stores it",
     RunFramesCommand},
    {"phonesound", "IN.(mp3|wav) OUT.(mld|mmf) [--mp3-tool PATH]",
     "make an MFi (.mld) or SMAF (.mmf) phone sound; MP3s are decoded by lame from PATH", RunPhoneSoundCommand},
    {"phonevideo", "IN.(wmv|avi) OUT.(3gp|3g2) WIDTH HEIGHT [--portrait]",
     "make a 15 fps MPEG-4 phone video without sound; --portrait: the video is a portrait stage, stored turned "
     "at WIDTH x HEIGHT (wider than high) and marked to be shown upright; an upright input is turned",
     RunPhoneVideoCommand},
    {"output",
     "PROJECT OUT.(swf|avi|wmv|3gp|3g2|mp4|webm) [--mp3-tool PATH] [--server-conversion on|off] "
     "[--credit ADDRESS] [--crf N] [--preset NAME] [--step-times]",
     "run the output job: the show as a movie or video of the kind the extension names; for .mp4 (H.264 and "
     "AAC) and .webm (VP9 and Opus), --crf sets the quality (lower is better and larger: 0 to 51 for .mp4, "
     "default 20; 0 to 63 for .webm, default 32) and --preset the speed (ultrafast, superfast, veryfast, faster, "
     "fast, medium, slow, slower, veryslow or placebo; default veryfast for .mp4, faster for .webm, where the "
     "names set libvpx's cpu-used from 5 for faster and above down to 0 for veryslow)",
     RunOutputCommand},
    {"preview", "PROJECT OUT.swf [--credit ADDRESS]", "write the preview movie: the scene MP3s as they are",
     RunPreviewCommand},
    {"swfframe", "IN.swf N OUT.png", "draw frame N (from 0) of a Flash movie into a PNG file", RunSwfFrameCommand},
    {"qr", "TEXT OUT.png [--size PIXELS] [--margin PIXELS]", "draw a text as a QR code (level M) into a PNG file",
     RunQrCommand},
    {"upload", "FILE [--no-wait]", "send a file to the service, show its address, then delete it there",
     RunUploadCommand},
};

void PrintHelp() {
  std::fputs("usage: frameweaver-cli COMMAND ARGS...\n\ncommands:\n", stdout);
  for (const CliCommand& command : COMMANDS) {
    std::printf("  %s %s\n      %s\n", command.name, command.usage, command.summary);
  }
}

}  // namespace

// Command-line words arrive in UTF-8, while the paths handed on to the program are in code page
// 932. The failure is reported here, so callers just return 1 on an empty result.
std::optional<std::string> PathArgument(const std::string& utf8) {
  auto path = platform::Utf8ToCp932(utf8);
  if (!path) std::fprintf(stderr, "%s: this path has characters code page 932 cannot hold\n", utf8.c_str());
  return path;
}

// Returns 1 in every case, so that a handler can write "return UsageError(...)" as its exit. A
// name that is not in the table prints nothing.
int UsageError(const char* name) {
  for (const CliCommand& command : COMMANDS) {
    if (std::strcmp(command.name, name) == 0) {
      std::fprintf(stderr, "usage: frameweaver-cli %s %s\n", command.name, command.usage);
    }
  }
  return 1;
}

int main(int argc, char** argv) {
  // The count is tested first because argv[1] is null when no command was given. Both cases print
  // the help, but only a request for it counts as success: a bare call exits with 1.
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    PrintHelp();
    return argc < 2 ? 1 : 0;
  }
  // The console must be in place before a command runs, since commands show messages through
  // CurrentUi(). It is declared before the scope that refers to it, so it is destroyed after it.
  platform::ConsoleUi console;
  platform::ScopedUi scope(console);
  // Skips the program's and the command's names: "frameweaver-cli qr TEXT OUT.png" gives the
  // handler TEXT and OUT.png. The check above guarantees at least two words, so the range is never
  // reversed.
  CliArgs args(argv + 2, argv + argc);
  for (const CliCommand& command : COMMANDS) {
    // Names match exactly, including case, and the handler's result becomes the exit status.
    if (std::strcmp(command.name, argv[1]) == 0) return command.run(args);
  }
  std::fprintf(stderr, "frameweaver-cli: unknown command '%s' (try --help)\n", argv[1]);
  return 1;
}
