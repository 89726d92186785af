#pragma once
// The output job's sound track: a silent stereo 44.1 kHz 16-bit track as long as the show,
// each scene's MP3 decoded by the MP3 tool and laid at the scene's sound start, written as
// temp.wav. Runs beside the frame rendering, on a thread of its own.

#include <atomic>

#include "frameweaver/output/JobTempFiles.h"
#include "frameweaver/project/FrameweaverSettings.h"
#include "frameweaver/project/ProjectData.h"

// Stops at once when cancel (the user's request, which also ends a running decode) or
// abandon (the job failed elsewhere) is set, and then writes nothing. False when the track
// was not written.
bool BuildSoundTrack(const ProjectData& project, FrameweaverSettings& settings, const JobTempFiles& temp,
                     const std::atomic<bool>* cancel, const std::atomic<bool>& abandon);
