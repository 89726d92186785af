#pragma once
// The output job's sound track: a silent stereo 44.1 kHz 16-bit track as long as the show,
// each scene's MP3 decoded by the MP3 tool and laid at the scene's sound start, written as
// temp.wav. Runs beside the frame rendering, on a thread of its own.

#include <atomic>
#include <vector>

#include "frameweaver/output/JobTempFiles.h"
#include "frameweaver/project/FrameweaverSettings.h"
#include "frameweaver/project/ProjectData.h"

struct SoundTrackResult {
  bool written = false;
  // Scenes (0-based, in order) with a sound that is not in the track: there was no MP3 tool
  // to decode it, or it did not decode into a sound that could be laid on.
  std::vector<int> silentScenes;
};

// The MP3 tool is found, or asked for, at the first scene with a sound, and only then. Stops
// at once when cancel (the user's request, which also ends a running decode) or abandon (the
// job failed elsewhere) is set, and then writes nothing.
SoundTrackResult BuildSoundTrack(const ProjectData& project, FrameweaverSettings& settings, const JobTempFiles& temp,
                                 const std::atomic<bool>* cancel, const std::atomic<bool>& abandon);
