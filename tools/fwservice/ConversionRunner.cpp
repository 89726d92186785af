#include "tools/fwservice/ConversionRunner.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <system_error>

#include "common/ByteReader.h"
#include "common/PathUtil.h"
#include "frameweaver/phonevideo/PhoneVideoConverter.h"
#include "platform/avifile/AviReader.h"
#include "platform/avifile/AviTypes.h"
#include "platform/process/RunProcess.h"
#include "platform/ui/ConsoleUi.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t MIN_FPS = 1;
constexpr uint64_t MAX_FPS = 120;

// The conversion's slice of the machine: below the server's workers.
constexpr int CHILD_NICENESS = 10;

// The child's last argument: the AVI is a portrait stage, upright.
constexpr const char* PORTRAIT = "portrait";
constexpr const char* AS_IT_IS = "as-is";

// biWidth and |biHeight| of the video format (a BITMAPINFOHEADER); 0 x 0 when it is short.
AviPictureSize PictureSizeOf(const std::vector<uint8_t>& format) {
  ByteReader in(format);
  in.LE32();  // biSize
  int64_t width = in.LE32Signed();
  int64_t height = in.LE32Signed();
  if (!in.Ok()) return {};
  return {static_cast<int>(width), static_cast<int>(height < 0 ? -height : height)};
}

// Frameweaver sends a portrait stage as the show upright, with the size to convert at (its
// "s" field) turned: wider than high, the AVI's sides exchanged. Pictures that come already
// turned, at the size asked for, are converted as they are.
bool IsUprightPortraitOf(const AviPictureSize& avi, int width, int height) {
  return width > height && avi.width == height && avi.height == width;
}

}  // namespace

bool CheckConvertibleAvi(const fs::path& input, std::string& why, AviPictureSize& picture) {
  auto reader = platform::AviReader::Open(input.string());
  int video = reader ? reader->FindStream(platform::STREAM_VIDEO) : -1;
  if (video < 0) {
    why = "the data is not an AVI file with a video stream";
    return false;
  }
  picture = PictureSizeOf(reader->Format(video));
  const platform::AviStreamHeader& header = reader->Header(video);
  // rate / scale frames per second, compared without division.
  uint64_t rate = header.rate;
  uint64_t scale = header.scale;
  if (scale == 0 || rate < MIN_FPS * scale || rate > MAX_FPS * scale) {
    why = "the AVI's frame rate " + std::to_string(rate) + "/" + std::to_string(scale) +
          " is outside 1 to 120 frames per second";
    return false;
  }
  return true;
}

ConversionRunner::ConversionRunner(fs::path program, ConversionLimits limits, const std::atomic<bool>& stopping)
    : program_(std::move(program)), limits_(limits), stopping_(stopping) {}

bool ConversionRunner::TakeTurn(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  if (!turnFreed_.wait_until(lock, deadline, [this] { return running_ < limits_.maxParallel; })) return false;
  ++running_;
  return true;
}

void ConversionRunner::GiveTurn() {
  {
    std::lock_guard lock(mutex_);
    --running_;
  }
  turnFreed_.notify_one();
}

ConversionEnd ConversionRunner::Convert(const fs::path& input, const fs::path& output, int width, int height,
                                        std::string& why) {
  return Convert(input, output, width, height, why, {limits_.timeLimit, &stopping_});
}

ConversionEnd ConversionRunner::Convert(const fs::path& input, const fs::path& output, int width, int height,
                                        std::string& why, const ConversionBounds& bounds) {
  AviPictureSize avi;
  if (!CheckConvertibleAvi(input, why, avi)) return ConversionEnd::Refused;
  bool portrait = IsUprightPortraitOf(avi, width, height);
  auto start = std::chrono::steady_clock::now();
  auto timeLimit = std::min<std::chrono::milliseconds>(bounds.timeLimit, limits_.timeLimit);
  if (!TakeTurn(start + timeLimit)) {
    why = "every conversion turn stayed taken";
    return ConversionEnd::Busy;
  }
  platform::ProcessOptions options;
  options.timeLimit = std::chrono::duration_cast<std::chrono::milliseconds>(
      timeLimit - (std::chrono::steady_clock::now() - start));
  options.hideOutput = false;  // the converter's messages belong in the service's log
  options.cancel = bounds.cancel;
  platform::ProcessResult result = options.timeLimit.count() <= 0
                                       ? platform::ProcessResult{platform::ProcessEnd::TimedOut}
                                       : platform::RunProcess(program_.string(),
                                                              {"--convert", input.string(), output.string(),
                                                               std::to_string(width), std::to_string(height),
                                                               std::to_string(limits_.maxOutputBytes),
                                                               portrait ? PORTRAIT : AS_IT_IS},
                                                              options);
  GiveTurn();
  std::error_code error;
  if (result.EndedNormally() && fs::is_regular_file(output, error)) return ConversionEnd::Done;
  fs::remove(output, error);
  why = result.end == platform::ProcessEnd::TimedOut    ? "the conversion ran out of time"
        : result.end == platform::ProcessEnd::Cancelled ? "the conversion was stopped"
                                                        : "the conversion failed or its output grew past the cap";
  return ConversionEnd::Failed;
}

int RunConversionChild(int argc, char** argv) {
  if (argc != 8) return 2;
  std::string input = argv[2];
  std::string output = argv[3];
  int width = std::atoi(argv[4]);
  int height = std::atoi(argv[5]);
  rlim_t cap = std::strtoull(argv[6], nullptr, 10);
  bool portrait = std::string(argv[7]) == PORTRAIT;
  int kind = output.ends_with(".3gp") ? OUTPUT_3GP : output.ends_with(".3g2") ? OUTPUT_3G2 : 0;
  auto inputProgramPath = ProgramPath(input);
  if (kind == 0 || !inputProgramPath || PhoneVideoPath(input, kind == OUTPUT_3GP ? 1 : 2) != output) return 2;

  // A write past the cap fails (instead of the signal ending the child without a word).
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit fileSize{cap, cap};
  rlimit noCore{0, 0};
  if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0 || ::setrlimit(RLIMIT_CORE, &noCore) != 0) return 1;
  if (::nice(CHILD_NICENESS) == -1) {
    // Not being nicer is no reason to fail.
  }
  platform::ConsoleUi console;
  platform::ScopedUi scope(console);
  return ConvertToPhoneVideo(kind, *inputProgramPath, PHONE_VIDEO_TITLE, {width, height, portrait}) == 1 ? 0 : 1;
}
