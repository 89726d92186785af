#pragma once
// The conversion of reelpress: one video file (normally Frameweaver's AVI) to an ASF file
// with WMV2 video and, when the input has sound, WMA (version 2) audio.

#include <string>

struct WmvRequest {
  std::string inputPath;   // as the file system spells it
  std::string outputPath;
  int width = 0;           // the picture size of the WMV; other sizes are scaled to it
  int height = 0;
};

// True when the whole input was converted and the output file is complete. On failure the
// reason is in problem and no output file is left behind (an older one stays as it was).
bool ConvertToWmv(const WmvRequest& request, std::string& problem);
