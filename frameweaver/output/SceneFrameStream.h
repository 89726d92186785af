#pragma once
// The show's frames handed over in show order as they are drawn, without frame files. Scenes
// are drawn on worker threads, each on a canvas of its own that starts from the picture
// layer its predecessor leaves (the only state one scene passes to the next), while the
// calling thread takes the frames in order, sets the progress title per scene and hands each
// frame to the sink.
//
// Memory: at most as many scenes as workers are in hand at once, drawn or waiting to be
// taken; each holds one canvas (about ten stage images of 4 bytes a pixel, counting the
// pictures of its transition) and at most FRAMES_QUEUED_PER_SCENE frames of 3 bytes a
// pixel, repeated frames sharing one buffer. For an 800 x 600 stage and 4 workers that is
// about 4 x (19 + 12) MB.

#include <cstddef>
#include <functional>

#include "frameweaver/output/FrameBuffer.h"
#include "frameweaver/output/SceneFrameRenderer.h"

constexpr int MAX_RENDER_WORKERS = 4;
constexpr size_t FRAMES_QUEUED_PER_SCENE = 8;
// With frame progress, the title is renewed at each scene, after every so many frames and
// after the last.
constexpr int FRAMES_PER_PROGRESS_TITLE = 12;

// Takes one frame; false stops the render (a write failed).
using FrameSinkFn = std::function<bool(const FrameBuffer&)>;

// Draws with the request's worker count, never more than MAX_RENDER_WORKERS or the scene
// count. Stops at once when the request's cancel flag is set or the sink refuses a frame.
// The number of frames the sink took.
int StreamSceneFrames(const ProjectData& project, const FrameRenderRequest& request, const FrameSinkFn& sink);
