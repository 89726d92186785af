// frameweaver-cli phonesound: a WAV or MP3 sound made into the MFi or SMAF file a phone
// Flash movie embeds.

#include <unistd.h>

#include <cstdio>
#include <system_error>

#include "common/FileUtil.h"
#include "common/FixedText.h"
#include "common/PathUtil.h"
#include "frameweaver/cli/CliCommands.h"
#include "frameweaver/cli/WorkFolder.h"
#include "frameweaver/phonesound/ConvertSceneSound.h"
#include "frameweaver/phonesound/PhoneSound.h"

namespace {

// The MP3 is decoded and converted in a work folder; the finished file is then copied to OUT
// whole.
bool ConvertMp3(const std::string& mp3, const std::string& out, PhoneSoundTarget target,
                const std::string& tool) {
  FrameweaverSettings settings = DefaultFrameweaverSettings();
  if (tool.size() >= sizeof(settings.mp3_tool_path)) {
    std::fprintf(stderr, "frameweaver-cli: the MP3 tool path is longer than %zu bytes\n",
                 sizeof(settings.mp3_tool_path) - 1);
    return false;
  }
  SetFixedText(settings.mp3_tool_path, tool);  // empty: lame on the search path, else the tool is asked for

  WorkFolder work;
  const auto& folder = work.Path();
  if (!folder) {
    std::fprintf(stderr, "frameweaver-cli: cannot make a work folder\n");
    return false;
  }
  std::string staged = JoinPath(*folder, FileNameOf(out));
  if (!ConvertSceneSound(staged, mp3, target, *folder, settings)) return false;
  std::vector<uint8_t> bytes;
  return ReadWholeFile(staged, bytes) && WriteWholeFile(out, bytes);
}

}  // namespace

int RunPhoneSoundCommand(const CliArgs& args) {
  std::vector<std::string> positional;
  std::optional<std::string> toolArgument;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--mp3-tool" && i + 1 < args.size()) {
      toolArgument = args[++i];
    } else if (args[i].starts_with("--")) {
      return UsageError("phonesound");
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 2) return UsageError("phonesound");
  auto in = PathArgument(positional[0]);
  auto out = PathArgument(positional[1]);
  if (!in || !out) return 1;

  std::string outKind = LowerExtension(FileNameOf(*out));
  std::string inKind = LowerExtension(FileNameOf(*in));
  if ((outKind != "mld" && outKind != "mmf") || (inKind != "mp3" && inKind != "wav")) {
    return UsageError("phonesound");
  }
  PhoneSoundTarget target = outKind == "mld" ? PhoneSoundTarget::Mfi : PhoneSoundTarget::Smaf;
  // The SMAF writer names its file itself: OUT with its extension written ".mmf".
  std::string written = target == PhoneSoundTarget::Smaf ? WithExtension(*out, ".mmf") : *out;

  bool ok = false;
  if (inKind == "wav") {
    ok = ConvertWavToPhoneSound(*in, written, target);
  } else {
    std::string tool;
    if (toolArgument) {
      auto path = PathArgument(*toolArgument);
      if (!path) return 1;
      tool = *path;
    }
    ok = ConvertMp3(*in, written, target, tool);
  }
  if (!ok) return 1;
  auto shown = NativePath(written);
  std::printf("%s: %u bytes\n", shown ? shown->c_str() : "", GetFileSize32(written));
  return 0;
}
