#pragma once
// Loading a sound into Tonesmith and saving its result, as both the window and tonesmith-cli
// do: WAV directly, MP3 through the MP3 tool and work files of names of their own in a
// temporary folder, never beside the user's files. A load or save that fails shows one
// message, naming the file, in place of the messages of its steps.

#include <atomic>
#include <optional>
#include <string>

#include "common/WaveSound.h"

// What loading and saving need besides the file.
struct SoundFileContext {
  std::string toolPath;    // the MP3 tool; cleared when it cannot be found
  std::string tempFolder;  // for the work files; made when missing
  std::string toolHint;    // where the user sets the tool, said when it cannot be found
  const std::atomic<bool>* cancel = nullptr;  // when set, stops the tool; nothing is then shown
};

// The work-file folder in a program folder: a folder of Tonesmith's own inside "temp", which
// Frameweaver's output job, sharing the program folder, empties of its WAV files.
std::string TonesmithTempFolder(const std::string& programFolder);

// Whether the extension of the file name (after its last dot, in any case) is "mp3".
bool HasMp3Extension(const std::string& path);

// Whether a save writes MP3: the extension of the name decides when it is "mp3" or "wav";
// otherwise the chosen row of the save dialog, whose first row is MP3 only when a tool is set.
bool SavesAsMp3(const std::string& path, int filterIndex, bool toolSet);

// A sound in Tonesmith's working format, or nothing after one message naming the file.
// Notes on a file that could be read (an unknown chunk stepped over) are shown as they were.
std::optional<CWaveSound> LoadSoundFile(const std::string& path, SoundFileContext& context);

// Writes the result as WAV, or as MP3 through the tool; the target is replaced only by a
// whole file. A failed encoding shows the main window's message 0.
bool SaveSoundFile(const CWaveSound& result, const std::string& path, bool asMp3,
                   SoundFileContext& context);
