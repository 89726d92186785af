/*
 * Runs preview builds on one worker thread that owns the loop in Run. Request leaves its work in a
 * single waiting slot and wakes the worker, which builds into a part file and then either discards
 * it or renames it and reports. The mutex guards the slot and the flags, while the build itself
 * runs unlocked and watches cancel_.
 */
#include "frameweaver/swf/PreviewBuilder.h"

#include <cstdio>
#include <optional>

#include "frameweaver/picture/PicturePreparation.h"
#include "frameweaver/swf/SwfMovie.h"

// The thread starts at once, so thread_ must stay the last member: Run uses all the others.
PreviewBuilder::PreviewBuilder(PreviewFinished finished, StagePictureMaker makePicture)
    : finished_(std::move(finished)),
      pictures_(makePicture ? std::move(makePicture) : StagePictureMaker(MakeStagePicture)),
      thread_([this] { Run(); }) {}

PreviewBuilder::~PreviewBuilder() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    cancel_ = true;
  }
  wake_.notify_all();
  // A running build sees cancel_ and Run then sees stopping_; the join keeps the members alive
  // until the worker has left.
  thread_.join();
}

void PreviewBuilder::Request(std::unique_ptr<PreviewRequest> request) {
  {
    std::lock_guard lock(mutex_);
    waiting_ = std::move(request);
    // Set only while a build runs, since an idle worker has nothing to cancel.
    cancel_ = building_;
  }
  wake_.notify_all();
}

bool PreviewBuilder::Busy() const {
  std::lock_guard lock(mutex_);
  return building_ || waiting_ != nullptr;
}

bool PreviewBuilder::BuildPreview(PreviewRequest& request, const std::string& path,
                                  const SwfMovieOptions& options) {
  // The order matters: scope refers to once, and is destroyed before it.
  std::optional<platform::ShownOnceUi> once;
  std::optional<platform::ScopedThreadUi> scope;
  if (request.shownMessages) {
    once.emplace(platform::CurrentUi(), request.shownMessages);
    scope.emplace(*once);
  }
  return BuildSwfMovie(request.project, path, false, request.programFolder, request.settings, options);
}

void PreviewBuilder::Run() {
  for (;;) {
    std::unique_ptr<PreviewRequest> request;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || waiting_ != nullptr; });
      if (stopping_) return;
      request = std::move(waiting_);
      building_ = true;
      // Cleared under the lock that takes the request, so a later Request cannot have its cancel
      // wiped out.
      cancel_ = false;
    }
    // The movie is written beside its place and moved there whole, so the window never
    // loads a half-written file.
    std::string partPath = request->outputPath + ".part";
    std::vector<int32_t> sceneStartFrames;
    SwfMovieOptions options;
    options.cancel = &cancel_;
    options.pictures = &pictures_;
    options.sceneStartFrames = &sceneStartFrames;
    bool ok = BuildPreview(*request, partPath, options);
    bool replaced = false;
    {
      std::lock_guard lock(mutex_);
      replaced = waiting_ != nullptr || stopping_;
      building_ = false;
    }
    if (replaced) {
      std::remove(partPath.c_str());
      continue;
    }
    if (ok) ok = std::rename(partPath.c_str(), request->outputPath.c_str()) == 0;
    // Called without the lock, so the callback may itself call Request or Busy.
    finished_(request->generation, ok, std::move(sceneStartFrames));
  }
}
