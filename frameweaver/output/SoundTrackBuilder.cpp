#include "frameweaver/output/SoundTrackBuilder.h"

#include "common/FixedText.h"
#include "common/WaveSound.h"
#include "frameweaver/output/ToolRunner.h"
#include "frameweaver/project/SceneTimeline.h"
#include "platform/ui/Ui.h"

SoundTrackResult BuildSoundTrack(const ProjectData& project, FrameweaverSettings& settings, const JobTempFiles& temp,
                                 const std::atomic<bool>* cancel, const std::atomic<bool>& abandon) {
  auto stopped = [&] { return abandon.load() || (cancel != nullptr && cancel->load()); };
  SoundTrackResult result;
  CWaveSound track(WaveProgram::Frameweaver);
  track.CreateSilence(static_cast<int32_t>(TotalDurationMs(project)), 2, 44100, 16);
  Mp3Decoder decoder(settings, cancel);
  for (int i = 0; i < project.scene_count && !stopped(); ++i) {
    platform::CurrentUi().SetTitle("音声処理中 シーン" + std::to_string(i));
    const SceneData& scene = project.Scene(i);
    if (scene.sound_file[0] == '\0') continue;
    std::string wav = temp.SceneSound(i);
    bool decoded = decoder.Decode(FixedText(scene.sound_file), wav);
    if (stopped()) break;
    // A decoded file that cannot be used is reported by the WAV reader; one that was not
    // made has nothing to report beyond the scene's name at the end of the job.
    if (!decoded || !track.OverlayFile(wav, static_cast<int32_t>(SceneSoundStartMs(project, i)))) {
      result.silentScenes.push_back(i);
    }
  }
  result.written = !stopped() && track.Write(temp.Track());
  return result;
}

SoundTrackThread::SoundTrackThread(BuildFn build)
    : thread_([this, build = std::move(build)] {
        result_ = build(abandon_);
        done_.store(true);
      }) {}

SoundTrackThread::~SoundTrackThread() {
  Abandon();
  Join();
}

const SoundTrackResult& SoundTrackThread::Join() {
  if (thread_.joinable()) thread_.join();
  return result_;
}
