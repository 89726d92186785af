#include "tonesmith/SoundFiles.h"

#include <algorithm>
#include <cctype>

#include "common/FileUtil.h"
#include "common/PathUtil.h"
#include "tonesmith/Mp3Tool.h"
#include "tonesmith/TonesmithMessages.h"
#include "tonesmith/TonesmithSource.h"

namespace {

constexpr const char* DECODED_MP3_NAME = "tmp.wav";

// Where the extension's dot is, when the file name (not a folder) has one.
std::string::size_type ExtensionDot(const std::string& path) {
  const auto dot = path.rfind('.');
  const auto separator = path.find_last_of("/\\");
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) {
    return std::string::npos;
  }
  return dot;
}

}  // namespace

bool HasMp3Extension(const std::string& path) {
  const auto dot = ExtensionDot(path);
  if (dot == std::string::npos) return false;
  std::string extension = path.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == "mp3";
}

std::optional<CWaveSound> LoadSoundFile(const std::string& path, const std::string& workFolder,
                                        std::string& toolPath, const std::atomic<bool>* cancel) {
  if (!HasMp3Extension(path)) return LoadTonesmithSource(path);
  const std::string decoded = JoinPath(workFolder, DECODED_MP3_NAME);
  // A "tmp.wav" left from before must not pass for what a failed decoding wrote.
  RemoveFile(decoded);
  DecodeMp3WithTool(toolPath, path, decoded, cancel);
  auto sound = LoadTonesmithSource(decoded);
  RemoveFile(decoded);
  return sound;
}

std::string TemporaryWavFor(const std::string& mp3Path) {
  const auto dot = ExtensionDot(mp3Path);
  return (dot == std::string::npos ? mp3Path : mp3Path.substr(0, dot)) + ".tmp.wav";
}

bool SaveSoundFile(const CWaveSound& result, const std::string& path, bool asMp3,
                   std::string& toolPath, const std::atomic<bool>* cancel) {
  if (!asMp3) return result.Write(path);
  const std::string temporary = TemporaryWavFor(path);
  bool saved = result.Write(temporary) && EncodeMp3WithTool(toolPath, temporary, path, cancel);
  if (!saved && !(cancel != nullptr && cancel->load())) ShowTonesmithMessage(0);
  RemoveFile(temporary);
  return saved;
}
