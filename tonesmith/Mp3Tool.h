#pragma once
// Tonesmith's use of the outside MP3 tool: decoding an MP3 file to WAV and encoding a WAV
// file to MP3 (at the tool's variable quality 2). A tool that cannot be found shows
// "エンコーダが見つかりませんでした。" and is cleared, so the user picks it again.

#include <atomic>
#include <string>

constexpr const char* ENCODER_NOT_FOUND_MESSAGE = "エンコーダが見つかりませんでした。";

// Decodes mp3Path into wavPath. False when the tool is missing, the input is missing, or the
// tool did not write the output. Setting cancel (when given) stops the tool.
bool DecodeMp3WithTool(std::string& toolPath, const std::string& mp3Path,
                       const std::string& wavPath, const std::atomic<bool>* cancel = nullptr);
// Encodes wavPath into mp3Path, under the same rules.
bool EncodeMp3WithTool(std::string& toolPath, const std::string& wavPath,
                       const std::string& mp3Path, const std::atomic<bool>* cancel = nullptr);
