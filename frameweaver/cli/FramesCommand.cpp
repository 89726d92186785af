// frameweaver-cli frames: the show's frames packed into a video-only AVI.

#include <cstdio>
#include <memory>

#include "common/PathUtil.h"
#include "frameweaver/cli/CliCommands.h"
#include "frameweaver/cli/WorkFolder.h"
#include "frameweaver/output/AviFrameWriter.h"
#include "frameweaver/output/SceneFrameRenderer.h"
#include "frameweaver/project/ProjectFiles.h"
#include "frameweaver/swf/SwfMovie.h"

namespace {

constexpr int FRAMES_PER_SECOND = 12;

}  // namespace

int RunFramesCommand(const CliArgs& args) {
  std::vector<std::string> positional;
  bool turn = false;
  std::string keep;
  // An option that takes a value needs a word after it: a trailing "--keep-frames" falls through
  // to the positional words, so "a.fwb b.avi --keep-frames" counts three of them and ends in the
  // usage error.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--turn") {
      turn = true;
    } else if (args[i] == "--keep-frames" && i + 1 < args.size()) {
      keep = args[++i];
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 2) return UsageError("frames");
  auto projectPath = PathArgument(positional[0]);
  auto aviPath = PathArgument(positional[1]);
  auto project = std::make_unique<ProjectData>();
  // The tests run left to right, so neither path is dereferenced unless both were converted.
  if (!projectPath || !aviPath || !LoadLocalProject(*projectPath, *project)) return 1;

  // The frame files, when they are to be kept, go to the folder asked for; otherwise a
  // private one is removed afterwards.
  WorkFolder folder(keep);
  const auto& work = folder.Path();
  if (!work) {
    std::fprintf(stderr, "frameweaver-cli: cannot make the folder for the frames\n");
    return 1;
  }
  FrameRenderRequest request;
  request.basePath = JoinPath(*work, "seq_bmp.bmp");
  request.turn = turn;
  request.creditAddress = DEFAULT_CREDIT_ADDRESS;
  std::optional<int> count;
  if (keep.empty()) {
    count = RenderFramesToAvi(*project, request, *aviPath, FRAMES_PER_SECOND);
  } else {
    count = RenderSceneFrames(*project, request);
    // With no frames the AVI writer is not called and the count stays 0; a failed write empties
    // the count instead, which keeps the two failures apart for the messages below.
    if (*count > 0 && WriteFramesToAvi(*aviPath, FramePrefixOf(request.basePath), FRAMES_PER_SECOND, *count) != 1) {
      count.reset();
    }
  }
  // An empty optional does not compare equal to 0, so a failed write passes this test and is
  // caught by the next one.
  if (count == 0) {
    std::fprintf(stderr, "frameweaver-cli: the show has no frames\n");
    return 1;
  }
  if (!count) {
    std::fprintf(stderr, "frameweaver-cli: the AVI file could not be written\n");
    return 1;
  }
  std::printf("%d frames\n", *count);
  return 0;
}
