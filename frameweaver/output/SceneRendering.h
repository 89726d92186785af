#pragma once
// One scene of the show drawn on the frame canvas: its picture step (placed or by its
// transition), its caption or the closing credit, and its still frames. Between scenes only
// the picture layer carries over, so a scene can be drawn on a canvas of its own once the
// picture layer its predecessors leave is known.

#include <optional>
#include <string>

#include "frameweaver/output/FrameCanvas.h"
#include "frameweaver/output/FrameTransitions.h"
#include "frameweaver/picture/PreparedPictureCache.h"
#include "frameweaver/project/ProjectData.h"

// What a scene puts on the stage, made before its frames.
struct ScenePicture {
  enum class Step { NONE, PLACED, TRANSITION };
  Step step = Step::NONE;
  RasterImage placed;             // PLACED: the picture fitted on the background
  TransitionPicture transition;   // TRANSITION: the prepared picture and its place
};

// Loads and fits, or prepares, the scene's picture (the prepared JPEG is made in memory, or
// taken from pictures when one is given).
ScenePicture PrepareScenePicture(const ProjectData& project, int sceneIndex, PreparedPictureCache* pictures = nullptr);

// The picture layer once the scene's picture step is done; nothing for a scene without a
// picture, which leaves the layer as it found it.
std::optional<RasterImage> PictureLayerAfter(const ProjectData& project, const ScenePicture& picture);

// The number of frames the whole show is drawn in.
int ShowFrameCount(const ProjectData& project);

// Draws scene sceneIndex over the picture layer the canvas holds, writing every frame through
// writeFrame. The caption layer must be empty at the start and is empty again at the end.
void RenderScene(FrameCanvas& canvas, const ProjectData& project, int sceneIndex, const ScenePicture& picture,
                 const std::string& creditAddress, const WriteFrameFn& writeFrame);
