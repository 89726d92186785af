// The phonevideo command of frameweaver-cli: a WMV (or AVI) to a 3GP or 3G2 phone video.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/PathUtil.h"
#include "frameweaver/cli/CliCommands.h"
#include "frameweaver/phonevideo/PhoneVideoConverter.h"
#include "platform/process/CancelSignals.h"

namespace {

constexpr int MAX_SIDE = 4096;

// A side the MPEG-4 encoder takes: an even whole number from 2 to 4096.
bool ParseSide(const std::string& text, int& side) {
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < 2 || value > MAX_SIDE || value % 2 != 0) return false;
  side = static_cast<int>(value);
  return true;
}

}  // namespace

int RunPhoneVideoCommand(const CliArgs& args) {
  CliArgs positional;
  PhoneVideoFrame frame;
  for (const std::string& arg : args) {
    if (arg == "--portrait") {
      frame.portrait = true;
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 4) return UsageError("phonevideo");
  auto in = PathArgument(positional[0]);
  auto out = PathArgument(positional[1]);
  if (!in || !out) return 1;
  std::string extension = LowerExtension(*out);
  int container = extension == "3gp" ? CONTAINER_3GP : extension == "3g2" ? CONTAINER_3G2 : 0;
  if (container == 0) {
    std::fprintf(stderr, "%s: the output must end in .3gp or .3g2\n", positional[1].c_str());
    return UsageError("phonevideo");
  }
  if (!ParseSide(positional[2], frame.width) || !ParseSide(positional[3], frame.height)) {
    std::fprintf(stderr, "the width and height must be even numbers from 2 to %d\n", MAX_SIDE);
    return UsageError("phonevideo");
  }
  // The stored picture is the portrait stage turned, so it lies on its side.
  if (frame.portrait && frame.width <= frame.height) {
    std::fprintf(stderr, "with --portrait the width (of the turned picture) must be larger than the height\n");
    return UsageError("phonevideo");
  }
  PhoneVideoConverter converter;
  converter.SetConverterOptions(PhoneVideoOptions(container, frame));
  // A cancelled conversion writes nothing; the program then ends by the signal.
  platform::CancelSignals signals;
  int code = converter.Convert(*in, *out, PHONE_VIDEO_TITLE, &signals.Flag()) == 1 ? 0 : 1;
  signals.EndLikeTheSignal();
  return code;
}
