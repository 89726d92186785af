#include "frameweaver/output/SoundTrackBuilder.h"

#include <algorithm>
#include <future>
#include <map>
#include <optional>

#include "common/FixedText.h"
#include "common/WaveSound.h"
#include "frameweaver/output/ToolRunner.h"
#include "frameweaver/project/SceneTimeline.h"
#include "platform/ui/Ui.h"

namespace {

// Decodes running while the scene before them is laid on: lame spends most of a short
// decode starting up, so two at once keep a core busy.
constexpr size_t DECODES_AT_ONCE = 2;

// The scene sounds decoded ahead of the track, in scene order, with the tool the first
// decode found. A decode ahead that fails is made again by the decoder, so that what the
// user is told, and when, is what one decode after another tells.
class DecodesAhead {
 public:
  DecodesAhead(const ProjectData& project, const JobTempFiles& temp, const std::atomic<bool>* cancel)
      : project_(project), temp_(temp), cancel_(cancel) {}

  // Starts decodes from scene first on, while fewer than DECODES_AT_ONCE run.
  void Start(int first, const std::string& tool) {
    if (tool.empty()) return;
    for (next_ = std::max(next_, first); next_ < project_.scene_count && running_.size() < DECODES_AT_ONCE; ++next_) {
      const SceneData& scene = project_.Scene(next_);
      if (scene.sound_file[0] == '\0') continue;
      running_.emplace(next_, std::async(std::launch::async, DecodeMp3With, tool, FixedText(scene.sound_file),
                                         temp_.SceneSound(next_), cancel_));
    }
  }

  // Whether the scene's decode ahead wrote its WAV; nothing when none was started for it.
  std::optional<bool> Take(int scene) {
    auto decode = running_.find(scene);
    if (decode == running_.end()) return std::nullopt;
    bool written = decode->second.get();
    running_.erase(decode);
    return written;
  }

 private:
  const ProjectData& project_;
  const JobTempFiles& temp_;
  const std::atomic<bool>* cancel_;
  std::map<int, std::future<bool>> running_;
  int next_ = 0;
};

}  // namespace

SoundTrackResult BuildSoundTrack(const ProjectData& project, FrameweaverSettings& settings, const JobTempFiles& temp,
                                 const std::atomic<bool>* cancel, const std::atomic<bool>& abandon) {
  auto stopped = [&] { return abandon.load() || (cancel != nullptr && cancel->load()); };
  SoundTrackResult result;
  CWaveSound track(WaveProgram::Frameweaver);
  track.CreateSilence(static_cast<int32_t>(TotalDurationMs(project)), 2, 44100, 16);
  Mp3Decoder decoder(settings, cancel);
  DecodesAhead ahead(project, temp, cancel);
  for (int i = 0; i < project.scene_count && !stopped(); ++i) {
    platform::CurrentUi().SetTitle("音声処理中 シーン" + std::to_string(i));
    const SceneData& scene = project.Scene(i);
    if (scene.sound_file[0] == '\0') continue;
    std::string wav = temp.SceneSound(i);
    std::optional<bool> decodedAhead = ahead.Take(i);
    bool decoded = decodedAhead.value_or(false) || (!stopped() && decoder.Decode(FixedText(scene.sound_file), wav));
    ahead.Start(i + 1, decoder.Tool());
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
