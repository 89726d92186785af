/*
 * Builds converter options from a project's frame; PhoneVideoFrameOf has already swapped the sides
 * for portrait, so PhoneVideoOptions copies them as they are.
 */
#include "frameweaver/phonevideo/ConverterOptions.h"

#include "frameweaver/project/ProjectData.h"

ConverterOptions PhoneVideoOptions(int container, const PhoneVideoFrame& frame) {
  ConverterOptions options;
  options.width = frame.width;
  options.height = frame.height;
  options.portrait = frame.portrait;
  options.container = container;
  return options;
}

PhoneVideoFrame PhoneVideoFrameOf(const ProjectData& project) {
  // A 320 by 240 stage gives a 240 by 320 frame here.
  if (project.portrait == 1) return {project.stage_height, project.stage_width, true};
  return {project.stage_width, project.stage_height, false};
}
