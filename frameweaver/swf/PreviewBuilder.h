#pragma once
// Builds the preview movie off the window thread. Only the newest request counts: a request
// that arrives while a build runs cancels that build and is started as soon as it stops, so
// rapid edits cost one build and the preview always ends on the latest fields. Prepared
// pictures are kept between builds, so an edit that leaves the pictures alone decodes none.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frameweaver/project/FrameweaverSettings.h"
#include "frameweaver/project/ProjectData.h"
#include "frameweaver/picture/PreparedPictureCache.h"
#include "platform/ui/ShownOnceUi.h"

struct SwfMovieOptions;

struct PreviewRequest {
  ProjectData project;          // a copy: the window goes on editing its own
  std::string outputPath;       // where the finished movie is put (tmp.swf)
  std::string programFolder;
  FrameweaverSettings settings{};
  uint64_t generation = 0;      // grows with every request
  // When set, a message this memory has seen is not shown again by the build.
  std::shared_ptr<platform::MessageMemory> shownMessages;
};

// Called on the worker thread when a build ends that no newer request has replaced; ok is
// false when the movie could not be written. sceneStartFrames: the frame at which each scene
// of the movie starts.
using PreviewFinished = std::function<void(uint64_t generation, bool ok, std::vector<int32_t> sceneStartFrames)>;

class PreviewBuilder {
 public:
  // makePicture prepares the pictures that are not kept yet.
  explicit PreviewBuilder(PreviewFinished finished, StagePictureMaker makePicture = nullptr);
  ~PreviewBuilder();
  PreviewBuilder(const PreviewBuilder&) = delete;
  PreviewBuilder& operator=(const PreviewBuilder&) = delete;

  // Queues the request in place of any waiting one and cancels the running build.
  void Request(std::unique_ptr<PreviewRequest> request);
  // True while a build runs or waits.
  bool Busy() const;

 private:
  void Run();
  bool BuildPreview(PreviewRequest& request, const std::string& path, const SwfMovieOptions& options);

  PreviewFinished finished_;
  PreparedPictureCache pictures_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::unique_ptr<PreviewRequest> waiting_;
  bool building_ = false;
  bool stopping_ = false;
  std::atomic<bool> cancel_{false};
  std::thread thread_;
};
