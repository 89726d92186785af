#pragma once
// Renders the whole show into numbered 24-bit BMP frames, 12 per second, for the AVI writer.
// StreamSceneFrames (SceneFrameStream.h) hands the same frames over without files.

#include <atomic>
#include <string>

#include "frameweaver/picture/PreparedPictureCache.h"
#include "frameweaver/project/ProjectData.h"

struct FrameRenderRequest {
  // Frames are written as this path without its extension + "_000.bmp", "_001.bmp", ...
  std::string basePath;
  // Turns every frame a quarter counter-clockwise, so that width and height swap: a portrait
  // stage as a phone video stores it (FrameCanvas::ComposeFrame).
  bool turn = false;
  // Prepared pictures shared by the scenes, so that a picture shown in several scenes is
  // decoded and fitted once; none makes each anew.
  PreparedPictureCache* pictures = nullptr;
  // Shown over the last scene of shows of more than four scenes.
  std::string creditAddress;
  // Checked at each scene; the frames written so far stay.
  const std::atomic<bool>* cancel = nullptr;
  // Scenes drawn at once when the frames are streamed; 0 means one per core.
  int workers = 0;
  // The streamed frames' progress title also counts the frames taken of the show's.
  bool frameProgress = false;
};

constexpr int MS_PER_FRAME = 83;

// The prefix the AVI writer reads the frames of basePath with ("…/seq_bmp_").
std::string FramePrefixOf(const std::string& basePath);

// Renders scene by scene on the calling thread into frame files; the number written.
int RenderSceneFrames(const ProjectData& project, const FrameRenderRequest& request);

// The progress title while a scene is rendered; with a total, followed by the frames done of
// it ("画像変換中 シーン3 120/880").
std::string SceneRenderTitle(int sceneIndex);
std::string SceneRenderTitle(int sceneIndex, int framesDone, int framesTotal);
// Shows the title and the progress (scenes done of the show's) as a scene's rendering starts.
void ShowSceneRenderProgress(int sceneIndex, int sceneCount);
