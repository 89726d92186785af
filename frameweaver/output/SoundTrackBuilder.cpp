#include "frameweaver/output/SoundTrackBuilder.h"

#include "common/FixedText.h"
#include "common/WaveSound.h"
#include "frameweaver/output/ToolRunner.h"
#include "frameweaver/project/SceneTimeline.h"
#include "platform/ui/Ui.h"

bool BuildSoundTrack(const ProjectData& project, FrameweaverSettings& settings, const JobTempFiles& temp,
                     const std::atomic<bool>* cancel, const std::atomic<bool>& abandon) {
  auto stopped = [&] { return abandon.load() || (cancel != nullptr && cancel->load()); };
  CWaveSound track(WaveProgram::Frameweaver);
  track.CreateSilence(static_cast<int32_t>(TotalDurationMs(project)), 2, 44100, 16);
  if (settings.mp3_tool_path[0] != '\0') {
    for (int i = 0; i < project.scene_count && !stopped(); ++i) {
      platform::CurrentUi().SetTitle("音声処理中 シーン" + std::to_string(i));
      const SceneData& scene = project.Scene(i);
      if (scene.sound_file[0] == '\0') continue;
      std::string wav = temp.SceneSound(i);
      // A sound that did not decode is reported by the WAV reader and places nothing.
      DecodeMp3(FixedText(scene.sound_file), wav, settings, cancel);
      if (stopped()) break;
      track.OverlayFile(wav, static_cast<int32_t>(SceneSoundStartMs(project, i)));
    }
  }
  return !stopped() && track.Write(temp.Track());
}
