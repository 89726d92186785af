/*
 * Draws the scenes in order on one canvas and stores the composed frames as numbered files. Each
 * scene's picture is prepared first, then its rendering is handed a callback that composes the
 * canvas into one more file. Canvas and file counter last for the whole show, so the numbers run
 * on from scene to scene.
 */
#include "frameweaver/output/SceneFrameRenderer.h"

#include "common/FileUtil.h"
#include "common/PathUtil.h"
#include "frameweaver/output/FrameFiles.h"
#include "frameweaver/output/SceneRendering.h"
#include "platform/ui/Ui.h"

namespace {

// Writes the frames as numbered files; a frame that repeats the one before becomes a second
// name of that file where the file system allows.
class FrameFileWriter {
 public:
  explicit FrameFileWriter(std::string prefix) : prefix_(std::move(prefix)) {}

  void Write(const FrameBuffer& frame) {
    std::string path = FrameFilePath(prefix_, count_++);
    // After a link the last frame and path stay, so a run of repeats links to the one file really
    // written. If linking fails, the frame is written in full and later repeats link to that copy.
    if (frame == lastFrame_ && LinkFile(lastPath_, path)) return;
    WriteWholeFile(path, *frame);
    lastFrame_ = frame;
    lastPath_ = path;
  }
  int Count() const { return count_; }

 private:
  std::string prefix_;
  int count_ = 0;
  FrameBuffer lastFrame_;
  std::string lastPath_;
};

}  // namespace

std::string FramePrefixOf(const std::string& basePath) { return StripExtension(basePath) + "_"; }

int RenderSceneFrames(const ProjectData& project, const FrameRenderRequest& request) {
  FrameCanvas canvas(project.stage_width, project.stage_height, project.bg_color);
  FrameFileWriter files(FramePrefixOf(request.basePath));
  WriteFrameFn writeFrame = [&] { files.Write(canvas.ComposeFrame(request.turn)); };
  for (int i = 0; i < project.scene_count; ++i) {
    if (request.cancel != nullptr && request.cancel->load()) break;
    ShowSceneRenderProgress(i, project.scene_count);
    ScenePicture picture = PrepareScenePicture(project, i, request.pictures);
    RenderScene(canvas, project, i, picture, request.creditAddress, writeFrame);
  }
  return files.Count();
}

std::string SceneRenderTitle(int sceneIndex) { return "画像変換中 シーン" + std::to_string(sceneIndex); }

// The index doubles as the number of scenes done: the last of five scenes starts at 4 of 5.
void ShowSceneRenderProgress(int sceneIndex, int sceneCount) {
  platform::Ui& ui = platform::CurrentUi();
  ui.SetTitle(SceneRenderTitle(sceneIndex));
  ui.SetProgress(sceneIndex, sceneCount);
}

std::string SceneRenderTitle(int sceneIndex, int framesDone, int framesTotal) {
  return SceneRenderTitle(sceneIndex) + " " + std::to_string(framesDone) + "/" + std::to_string(framesTotal);
}
