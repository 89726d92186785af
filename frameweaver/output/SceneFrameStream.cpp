#include "frameweaver/output/SceneFrameStream.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "frameweaver/output/SceneRendering.h"
#include "platform/thread/BoundedQueue.h"
#include "platform/ui/Ui.h"

namespace {

// The picture layer between two scenes; null before the first picture.
using PictureLayer = std::shared_ptr<const RasterImage>;

// A scene in hand: its frames on their way to the writer, and the picture layer it leaves,
// which the next scene starts from.
struct SceneSlot {
  BoundedQueue<FrameBuffer> frames{FRAMES_QUEUED_PER_SCENE};
  std::promise<PictureLayer> layerAfter;
  std::shared_future<PictureLayer> layerAfterReady = layerAfter.get_future().share();
};

// Hands out the scenes in order, never more than `window` beyond the first scene whose
// frames have not all been taken.
class SceneSchedule {
 public:
  SceneSchedule(int count, int window) : count_(count), window_(window) {}

  // The next scene to draw; nothing when all are handed out or the render stopped.
  std::optional<int> Next() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopped_ || next_ >= count_ || next_ < taken_ + window_; });
    if (stopped_ || next_ >= count_) return std::nullopt;
    return next_++;
  }
  // Every frame of the scenes before `scenes` has been taken.
  void Taken(int scenes) {
    std::lock_guard lock(mutex_);
    taken_ = scenes;
    changed_.notify_all();
  }
  void Stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
  }

 private:
  const int count_;
  const int window_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int next_ = 0;
  int taken_ = 0;
  bool stopped_ = false;
};

class FrameStream {
 public:
  FrameStream(const ProjectData& project, const FrameRenderRequest& request, int workers)
      : project_(project), request_(request), schedule_(project.scene_count, workers) {
    for (int i = 0; i < project.scene_count; ++i) slots_.push_back(std::make_unique<SceneSlot>());
    for (int w = 0; w < workers; ++w) workers_.emplace_back([this] { DrawScenes(); });
  }
  ~FrameStream() {
    Stop();
    for (std::thread& worker : workers_) worker.join();
  }

  int TakeFrames(const FrameSinkFn& sink) {
    int taken = 0;
    int total = request_.frameProgress ? ShowFrameCount(project_) : 0;
    auto showProgress = [&](int scene) {
      if (total == 0) {
        ShowSceneRenderProgress(scene, project_.scene_count);
        return;
      }
      platform::Ui& ui = platform::CurrentUi();
      ui.SetTitle(SceneRenderTitle(scene, taken, total));
      ui.SetProgress(taken, total);
    };
    for (int i = 0; i < project_.scene_count && !Stopped(); ++i) {
      showProgress(i);
      while (auto frame = slots_[static_cast<size_t>(i)]->frames.Pop()) {
        if (Stopped() || !sink(*frame)) {
          Stop();
          return taken;
        }
        ++taken;
        if (total > 0 && (taken % FRAMES_PER_PROGRESS_TITLE == 0 || taken == total)) showProgress(i);
      }
      schedule_.Taken(i + 1);
      // Scene i has read the layer scene i - 1 left; nothing needs that slot any more.
      if (i > 0) slots_[static_cast<size_t>(i - 1)].reset();
    }
    return taken;
  }

 private:
  bool Stopped() const { return stop_.load() || (request_.cancel != nullptr && request_.cancel->load()); }

  void Stop() {
    stop_.store(true);
    schedule_.Stop();
    for (auto& slot : slots_) {
      if (slot) slot->frames.Abort();
    }
  }

  // Each worker recycles its own frame buffers from scene to scene.
  void DrawScenes() {
    std::shared_ptr<FrameBufferPool> pool = FrameBufferPool::Create();
    while (auto scene = schedule_.Next()) DrawScene(*scene, pool);
  }

  // Always publishes the layer the scene leaves and closes its frames, also when stopped,
  // so that neither the next scene nor the taker waits for ever.
  void DrawScene(int index, const std::shared_ptr<FrameBufferPool>& pool) {
    SceneSlot& slot = *slots_[static_cast<size_t>(index)];
    ScenePicture picture = Stopped() ? ScenePicture{} : PrepareScenePicture(project_, index, request_.pictures);
    std::optional<RasterImage> own = PictureLayerAfter(project_, picture);
    if (own) slot.layerAfter.set_value(std::make_shared<const RasterImage>(std::move(*own)));
    PictureLayer before = index > 0 ? slots_[static_cast<size_t>(index - 1)]->layerAfterReady.get() : nullptr;
    if (!own) slot.layerAfter.set_value(before);

    if (!Stopped()) {
      FrameCanvas canvas(project_.stage_width, project_.stage_height, project_.bg_color, pool);
      if (before) canvas.Layer(PICTURE_LAYER) = RasterImage::CopyOf(*before);
      before.reset();
      RenderScene(canvas, project_, index, picture, request_.creditAddress, [&] {
        if (!Stopped()) slot.frames.Push(canvas.ComposeFrame(request_.turn));
      });
    }
    slot.frames.Close();
  }

  const ProjectData& project_;
  const FrameRenderRequest& request_;
  SceneSchedule schedule_;
  std::atomic<bool> stop_{false};
  std::vector<std::unique_ptr<SceneSlot>> slots_;
  std::vector<std::thread> workers_;
};

int WorkerCount(int asked, int scenes) {
  int workers = asked > 0 ? asked : static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(std::min(workers, scenes), 1, MAX_RENDER_WORKERS);
}

}  // namespace

int StreamSceneFrames(const ProjectData& project, const FrameRenderRequest& request, const FrameSinkFn& sink) {
  if (project.scene_count <= 0) return 0;
  FrameStream stream(project, request, WorkerCount(request.workers, project.scene_count));
  return stream.TakeFrames(sink);
}
