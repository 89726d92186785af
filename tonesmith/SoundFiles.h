#pragma once
// Loading a sound into Tonesmith and saving its result, as both the window and tonesmith-cli
// do: MP3 goes through the MP3 tool and a WAV file beside it, WAV directly.

#include <atomic>
#include <optional>
#include <string>

#include "common/WaveSound.h"

// Whether the extension (after the last dot, in any case) is "mp3".
bool HasMp3Extension(const std::string& path);

// A sound in Tonesmith's working format, or nothing after the messages saying why. An MP3
// file is decoded into "tmp.wav" of the work folder, which is removed afterwards; a missing
// tool is cleared from toolPath. Setting cancel (when given) stops the tool.
std::optional<CWaveSound> LoadSoundFile(const std::string& path, const std::string& workFolder,
                                        std::string& toolPath, const std::atomic<bool>* cancel = nullptr);

// The chosen path without its extension (cut at the last dot of the file name) + ".tmp.wav".
std::string TemporaryWavFor(const std::string& mp3Path);

// Writes the result as WAV, or as MP3 through TemporaryWavFor(path), which is always
// removed. A failed encoding shows the main window's message 0; a cancelled one (cancel set
// while the tool runs) shows nothing and leaves no MP3.
bool SaveSoundFile(const CWaveSound& result, const std::string& path, bool asMp3,
                   std::string& toolPath, const std::atomic<bool>* cancel = nullptr);
