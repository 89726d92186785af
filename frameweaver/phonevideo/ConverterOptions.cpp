#include "frameweaver/phonevideo/ConverterOptions.h"

#include "frameweaver/project/ProjectData.h"

ConverterOptions PhoneVideoOptions(int container, int width, int height) {
  ConverterOptions options;
  options.width = width;
  options.height = height;
  options.container = container;
  return options;
}

std::pair<int, int> PhoneVideoSize(const ProjectData& project) {
  if (project.portrait == 1) return {project.stage_height, project.stage_width};
  return {project.stage_width, project.stage_height};
}
