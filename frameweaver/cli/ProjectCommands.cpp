// Project commands of frameweaver-cli: list, pack, unpack.

#include <cstdio>
#include <memory>

#include "common/PathUtil.h"
#include "frameweaver/cli/CliCommands.h"
#include "frameweaver/project/ProjectFiles.h"
#include "frameweaver/project/SceneListLine.h"
#include "platform/text/Cp932.h"

namespace {

// Loads a .fwb, or the stored scenes of a .fwx, chosen by the extension.
bool LoadForListing(const std::string& path, ProjectData& project) {
  // Only "fwx" selects the packed reader; a path with any other extension, or none, is tried as a
  // local project.
  if (LowerExtension(path) == "fwx") return ReadPackedProjectScenes(path, project);
  return LoadLocalProject(path, project);
}

}  // namespace

int RunListCommand(const CliArgs& args) {
  if (args.size() != 1) return UsageError("list");
  auto path = PathArgument(args[0]);
  auto project = std::make_unique<ProjectData>();
  if (!path || !LoadForListing(*path, *project)) return 1;
  for (int i = 0; i < project->scene_count; ++i) {
    std::printf("%s\n", platform::Cp932ForDisplay(SceneListLine(project->Scene(i))).c_str());
  }
  // The end marker follows the scenes even when there are none, so a project with scene_count 0
  // still lists one line.
  std::printf("%s\n", platform::Cp932ForDisplay(END_MARKER_LINE).c_str());
  return 0;
}

int RunPackCommand(const CliArgs& args) {
  if (args.size() != 2) return UsageError("pack");
  auto in = PathArgument(args[0]);
  auto out = PathArgument(args[1]);
  auto project = std::make_unique<ProjectData>();
  // Nothing is written to the output path until both paths are converted and the project has
  // loaded.
  if (!in || !out || !LoadLocalProject(*in, *project)) return 1;
  return SavePackedProject(*out, *project) ? 0 : 1;
}

int RunUnpackCommand(const CliArgs& args) {
  if (args.size() != 2) return UsageError("unpack");
  auto in = PathArgument(args[0]);
  auto folder = PathArgument(args[1]);
  if (!in || !folder) return 1;
  auto project = std::make_unique<ProjectData>();
  // Unpacking has to come first, because it fills the project that is saved below.
  if (!UnpackProject(*in, *folder, *project)) return 1;
  // The local project takes the packed file's name without its folder: "in/show.fwx" unpacked to
  // "work" is saved as "show.fwb" inside "work".
  std::string local = JoinPath(*folder, StripExtension(FileNameOf(*in)) + ".fwb");
  if (!SaveLocalProject(local, *project)) return 1;
  std::printf("%s\n", platform::Cp932ForDisplay(local).c_str());
  return 0;
}
