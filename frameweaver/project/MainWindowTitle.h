#pragma once
// The main window's own title, which the jobs and server steps put back when their progress
// titles are done.

#include <cstdint>
#include <string>

// "%s %d X %d" with "Frameweaver" and the stage size.
std::string MainWindowTitle(int32_t stageWidth, int32_t stageHeight);
