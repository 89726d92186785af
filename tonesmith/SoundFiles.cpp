#include "tonesmith/SoundFiles.h"

#include <span>
#include <vector>

#include "common/FileUtil.h"
#include "common/PathUtil.h"
#include "platform/ui/Ui.h"
#include "tonesmith/HeldMessages.h"
#include "tonesmith/Mp3Tool.h"
#include "tonesmith/TonesmithMessages.h"
#include "tonesmith/TonesmithSource.h"

namespace {

std::string LowerFileExtension(const std::string& path) { return LowerExtension(FileNameOf(path)); }

// The message of a failure, headed by the name of the file as the user knows it.
std::string AboutFile(const std::string& path, const std::string& why) {
  return FileNameOf(path) + "\n" + why;
}

bool Cancelled(const SoundFileContext& context) {
  return context.cancel != nullptr && context.cancel->load();
}

// Runs step with this thread's messages held back. When it succeeds they are shown after all;
// when it fails, one message takes their place: that the tool cannot be found and where it is
// set, or failure (which step may replace). Nothing is shown for a cancelled step.
template <typename Step>
auto WithOneMessage(const std::string& path, SoundFileContext& context, std::string failure, Step step) {
  bool toolMissing = false;
  auto done = [&] {
    HeldMessages held;
    auto result = step(failure);
    if (result) held.Release();
    toolMissing = held.Holds(ENCODER_NOT_FOUND_MESSAGE);
    return result;
  }();
  if (!done && !Cancelled(context)) {
    const std::string text = toolMissing ? AboutFile(path, std::string(ENCODER_NOT_FOUND_MESSAGE) + "\n" + context.toolHint)
                                         : failure;
    platform::CurrentUi().ShowMessage(text, platform::MessageStyle::Ok);
  }
  return done;
}

// A new work file of a name of its own; nothing, with why naming the folder, when it cannot
// be made.
std::optional<std::string> NewWorkFile(const SoundFileContext& context, const char* extension,
                                       std::span<const uint8_t> data, std::string& why) {
  auto file = WriteUniqueFile(context.tempFolder, "tonesmith", extension, data);
  if (!file) why = context.tempFolder + "\n" + WaveSoundMessageText(2);
  return file;
}

std::optional<CWaveSound> DecodeAndLoad(const std::string& path, SoundFileContext& context,
                                        std::string& why) {
  auto decoded = NewWorkFile(context, ".wav", {}, why);
  if (!decoded) return std::nullopt;
  std::optional<CWaveSound> sound;
  if (DecodeMp3WithTool(context.toolPath, path, *decoded, context.cancel)) {
    sound = LoadTonesmithSource(*decoded);
  }
  RemoveFile(*decoded);
  return sound;
}

bool EncodeInto(const CWaveSound& result, const std::string& path, SoundFileContext& context,
                std::string& why) {
  auto wav = NewWorkFile(context, ".wav", result.WavImage(), why);
  auto mp3 = wav ? NewWorkFile(context, ".mp3", {}, why) : std::nullopt;
  std::vector<uint8_t> encoded;
  const bool saved = mp3 && EncodeMp3WithTool(context.toolPath, *wav, *mp3, context.cancel) &&
                     ReadFileQuiet(*mp3, encoded) && WriteWholeFile(path, encoded);
  if (wav) RemoveFile(*wav);
  if (mp3) RemoveFile(*mp3);
  return saved;
}

}  // namespace

std::string TonesmithTempFolder(const std::string& programFolder) {
  return JoinPath(JoinPath(programFolder, "temp"), "tonesmith");
}

bool HasMp3Extension(const std::string& path) { return LowerFileExtension(path) == "mp3"; }

bool SavesAsMp3(const std::string& path, int filterIndex, bool toolSet) {
  const std::string extension = LowerFileExtension(path);
  if (extension == "mp3") return true;
  if (extension == "wav") return false;
  return toolSet && filterIndex == 1;
}

std::optional<CWaveSound> LoadSoundFile(const std::string& path, SoundFileContext& context) {
  if (!FileExists(path)) {
    platform::CurrentUi().ShowMessage(AboutFile(path, WaveSoundMessageText(0)),
                                      platform::MessageStyle::Ok);
    return std::nullopt;
  }
  const std::string unusable = AboutFile(path, TonesmithMessageText(TS_MSG_UNUSABLE_WAVE));
  return WithOneMessage(path, context, unusable, [&](std::string& why) {
    return HasMp3Extension(path) ? DecodeAndLoad(path, context, why) : LoadTonesmithSource(path);
  });
}

bool SaveSoundFile(const CWaveSound& result, const std::string& path, bool asMp3,
                   SoundFileContext& context) {
  if (!asMp3) return result.Write(path);
  return WithOneMessage(path, context, TonesmithMessageText(0),
                        [&](std::string& why) { return EncodeInto(result, path, context, why); });
}
