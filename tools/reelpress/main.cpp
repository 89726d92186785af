// reelpress IN.avi OUT.wmv W H W H
// The first size is the frame size the caller made the AVI with, the second the size of the
// WMV; pictures of any other size are scaled to the second one.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/reelpress/AviToWmv.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

constexpr int MAX_SIDE = 4096;

// A whole decimal number; the encoder needs even sides.
bool ParseSide(const char* text, int& side) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 2 || value > MAX_SIDE || value % 2 != 0) return false;
  side = static_cast<int>(value);
  return true;
}

int Usage() {
  std::fputs("usage: reelpress IN.avi OUT.wmv WIDTH HEIGHT WIDTH HEIGHT\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  av_log_set_level(AV_LOG_ERROR);  // the library's notes and warnings are not for our users
  if (argc != 7) return Usage();
  int sides[4] = {};
  for (int i = 0; i < 4; ++i) {
    if (!ParseSide(argv[3 + i], sides[i])) {
      std::fprintf(stderr, "reelpress: '%s' is not a frame side (an even number from 2 to %d)\n",
                   argv[3 + i], MAX_SIDE);
      return Usage();
    }
  }
  WmvRequest request{argv[1], argv[2], sides[2], sides[3]};
  std::string problem;
  if (!ConvertToWmv(request, problem)) {
    std::fprintf(stderr, "reelpress: %s\n", problem.c_str());
    return 1;
  }
  return 0;
}
