// frameweaver-cli frames: the show's frames packed into a video-only AVI.

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "common/PathUtil.h"
#include "frameweaver/cli/CliCommands.h"
#include "frameweaver/output/AviFrameWriter.h"
#include "frameweaver/output/SceneFrameRenderer.h"
#include "frameweaver/project/ProjectFiles.h"
#include "frameweaver/swf/SwfMovie.h"

namespace fs = std::filesystem;

namespace {

constexpr int FRAMES_PER_SECOND = 12;

// A folder for the frame files: the one asked for (kept), or a fresh one removed afterwards.
class FrameFolder {
 public:
  explicit FrameFolder(const std::string& keep) : keep_(!keep.empty()) {
    std::error_code error;
    if (keep_) {
      native_ = keep;
      fs::create_directories(native_, error);
    } else {
      std::string pattern = (fs::temp_directory_path(error) / "fwframesXXXXXX").string();
      if (::mkdtemp(pattern.data()) != nullptr) native_ = pattern;
    }
    ok_ = !native_.empty() && !error;
  }
  ~FrameFolder() {
    std::error_code ignored;
    if (!keep_ && !native_.empty()) fs::remove_all(native_, ignored);
  }
  bool Ok() const { return ok_; }
  const std::string& Native() const { return native_; }

 private:
  bool keep_;
  bool ok_ = false;
  std::string native_;
};

}  // namespace

int RunFramesCommand(const CliArgs& args) {
  std::vector<std::string> positional;
  bool transpose = false;
  std::string keep;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--transpose") {
      transpose = true;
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
  if (!projectPath || !aviPath || !LoadLocalProject(*projectPath, *project)) return 1;

  FrameFolder folder(keep);
  auto frames = PathArgument(folder.Native());
  if (!folder.Ok() || !frames) {
    std::fprintf(stderr, "frameweaver-cli: cannot make the folder for the frames\n");
    return 1;
  }
  FrameRenderRequest request;
  request.basePath = JoinPath(*frames, "seq_bmp.bmp");
  request.transpose = transpose;
  request.tempFolder = *frames;
  request.creditAddress = DEFAULT_CREDIT_ADDRESS;
  int count = RenderSceneFrames(*project, request);
  if (count == 0) {
    std::fprintf(stderr, "frameweaver-cli: the show has no frames\n");
    return 1;
  }
  if (WriteFramesToAvi(*aviPath, FramePrefixOf(request.basePath), FRAMES_PER_SECOND, count) != 1) {
    std::fprintf(stderr, "frameweaver-cli: the AVI file could not be written\n");
    return 1;
  }
  std::printf("%d frames\n", count);
  return 0;
}
