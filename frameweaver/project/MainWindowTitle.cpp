/*
 * Formats the main window's title from the stage size, for example "Frameweaver 800 X 600".
 */
#include "frameweaver/project/MainWindowTitle.h"

#include <cstdio>

std::string MainWindowTitle(int32_t stageWidth, int32_t stageHeight) {
  char title[64];
  std::snprintf(title, sizeof title, "%s %d X %d", "Frameweaver", stageWidth, stageHeight);
  return title;
}
