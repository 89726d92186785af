#pragma once
// The service's conversions, each in a child process of its own (fwservice --convert): a
// slow or hostile AVI costs that child its time and memory, never the server's workers,
// whose uploads and downloads go on meanwhile. Before any work the AVI's video must run at
// 1 to 120 frames per second; the child is stopped at the time limit, its output is capped
// in size, and only a few run at once.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

#include "tools/fwservice/Conversions.h"

struct ConversionLimits {
  std::chrono::seconds timeLimit{120};      // for one conversion, waiting for a turn included
  uint64_t maxOutputBytes = uint64_t{64} << 20;
  size_t maxParallel = 1;                   // conversions at once; the encoder takes a core
};

// What one conversion may take: timeLimit, waiting for a turn included; it is stopped once
// cancel turns true.
struct ConversionBounds {
  std::chrono::milliseconds timeLimit;
  const std::atomic<bool>* cancel;
};

class ConversionRunner final : public Conversions {
 public:
  // program: fwservice itself, started with --convert for each conversion. Once stopping
  // is set, running children are stopped and no more start.
  ConversionRunner(std::filesystem::path program, ConversionLimits limits, const std::atomic<bool>& stopping);

  // Within the limits' time, stopped with the service.
  ConversionEnd Convert(const std::filesystem::path& input, const std::filesystem::path& output, int width,
                        int height, std::string& why) override;
  // Within the bounds given (no longer than the limits' time).
  ConversionEnd Convert(const std::filesystem::path& input, const std::filesystem::path& output, int width,
                        int height, std::string& why, const ConversionBounds& bounds);

 private:
  bool TakeTurn(std::chrono::steady_clock::time_point deadline);
  void GiveTurn();

  std::filesystem::path program_;
  ConversionLimits limits_;
  const std::atomic<bool>& stopping_;
  std::mutex mutex_;
  std::condition_variable turnFreed_;
  size_t running_ = 0;
};

struct AviPictureSize {
  int width = 0;
  int height = 0;
};

// The AVI's video frame rate is a whole-number ratio within 1 to 120 frames per second;
// false with the reason otherwise (also for a file that is no readable AVI with video).
// picture gets the size of the AVI's pictures.
bool CheckConvertibleAvi(const std::filesystem::path& input, std::string& why, AviPictureSize& picture);

// The child's side: fwservice --convert IN OUT WIDTH HEIGHT MAX_OUTPUT_BYTES portrait|as-is.
// Converts with the output capped (a write past the cap fails) and returns the exit code.
int RunConversionChild(int argc, char** argv);
