#pragma once
// The output job's sound track: a silent stereo 44.1 kHz 16-bit track as long as the show,
// each scene's MP3 decoded by the MP3 tool and laid at the scene's sound start, written as
// temp.wav. Runs beside the frame rendering, on a thread of its own.

#include <atomic>
#include <functional>
#include <thread>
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

// A sound track built on a thread of its own while the caller renders the frames.
class SoundTrackThread {
 public:
  // build gets the flag that Abandon sets.
  using BuildFn = std::function<SoundTrackResult(const std::atomic<bool>& abandon)>;
  explicit SoundTrackThread(BuildFn build);
  ~SoundTrackThread();  // abandons the build and waits for it
  SoundTrackThread(const SoundTrackThread&) = delete;
  SoundTrackThread& operator=(const SoundTrackThread&) = delete;

  // The result once the build has ended, without waiting; nothing before.
  const SoundTrackResult* Finished() const { return done_.load() ? &result_ : nullptr; }
  // The build stops at once and writes nothing (the job failed elsewhere).
  void Abandon() { abandon_.store(true); }
  // Waits for the build to end.
  const SoundTrackResult& Join();

 private:
  std::atomic<bool> abandon_{false};
  std::atomic<bool> done_{false};
  SoundTrackResult result_;
  std::thread thread_;
};
