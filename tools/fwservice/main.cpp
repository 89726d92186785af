// fwservice --port P --delete-port Q --data DIR [--host ADDRESS] [--public-url URL]
//           [--max-body BYTES] [--exit-after SECONDS] [limits, see Usage]
//
// Serves uploads, AVI-to-3GP/3G2 conversions, downloads and deletions for Frameweaver. Port 0
// takes any free port; the ports in use are printed on the first line of standard output.
// "fwservice --convert ..." is the service's own conversion child.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/ui/ConsoleUi.h"
#include "tools/fwservice/FwService.h"

namespace {

std::atomic<bool> stopRequested{false};

extern "C" void OnSignal(int) { stopRequested = true; }

int Usage() {
  std::fputs(
      "usage: fwservice --port P --delete-port Q --data DIR [--host ADDRESS] [--public-url URL]\n"
      "                 [--max-body BYTES] [--exit-after SECONDS]\n"
      "                 [--idle-timeout SECONDS] [--header-timeout SECONDS] [--request-timeout SECONDS]\n"
      "                 [--max-header-bytes BYTES] [--max-header-lines N] [--max-connections N]\n"
      "                 [--max-ranges N] [--convert-timeout SECONDS] [--max-convert-output BYTES]\n"
      "                 [--max-conversions N]\n",
      stderr);
  return 2;
}

bool Number(const char* text, long long low, long long high, long long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(text, &end, 10);
  return errno == 0 && end != text && *end == '\0' && value >= low && value <= high;
}

// The numeric options: name, range, and where the value goes.
struct NumberOption {
  const char* name;
  long long low;
  long long high;
  std::function<void(ServiceOptions&, long long)> set;
};

std::chrono::milliseconds Seconds(long long count) { return std::chrono::seconds(count); }

const NumberOption NUMBER_OPTIONS[] = {
    {"--port", 0, 65535, [](ServiceOptions& o, long long v) { o.port = static_cast<int>(v); }},
    {"--delete-port", 0, 65535, [](ServiceOptions& o, long long v) { o.deletePort = static_cast<int>(v); }},
    {"--max-body", 1, 1LL << 40, [](ServiceOptions& o, long long v) { o.maxBody = static_cast<size_t>(v); }},
    {"--idle-timeout", 1, 86400, [](ServiceOptions& o, long long v) { o.limits.idleTimeout = Seconds(v); }},
    {"--header-timeout", 1, 86400, [](ServiceOptions& o, long long v) { o.limits.headerTimeout = Seconds(v); }},
    {"--request-timeout", 1, 86400, [](ServiceOptions& o, long long v) { o.limits.requestTimeout = Seconds(v); }},
    {"--max-header-bytes", 256, 1 << 20,
     [](ServiceOptions& o, long long v) { o.limits.maxHeaderBytes = static_cast<size_t>(v); }},
    {"--max-header-lines", 1, 10000,
     [](ServiceOptions& o, long long v) { o.limits.maxHeaderLines = static_cast<size_t>(v); }},
    {"--max-connections", 1, 10000,
     [](ServiceOptions& o, long long v) { o.limits.maxConnections = static_cast<size_t>(v); }},
    {"--max-ranges", 1, 100, [](ServiceOptions& o, long long v) { o.limits.maxRanges = static_cast<size_t>(v); }},
    {"--convert-timeout", 1, 86400,
     [](ServiceOptions& o, long long v) { o.conversion.timeLimit = std::chrono::seconds(v); }},
    {"--max-convert-output", 4096, 1LL << 40,
     [](ServiceOptions& o, long long v) { o.conversion.maxOutputBytes = static_cast<uint64_t>(v); }},
    {"--max-conversions", 1, 64,
     [](ServiceOptions& o, long long v) { o.conversion.maxParallel = static_cast<size_t>(v); }},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--convert") == 0) return RunConversionChild(argc, argv);

  ServiceOptions options;
  long long exitAfter = 0;
  bool haveData = false;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (i + 1 >= argc) return Usage();
    const char* value = argv[++i];
    long long number = 0;
    const NumberOption* numeric = nullptr;
    for (const NumberOption& option : NUMBER_OPTIONS) {
      if (word == option.name) numeric = &option;
    }
    if (numeric) {
      if (!Number(value, numeric->low, numeric->high, number)) return Usage();
      numeric->set(options, number);
    } else if (word == "--data" && *value) {
      options.dataFolder = value;
      haveData = true;
    } else if (word == "--host" && *value) {
      options.host = value;
    } else if (word == "--public-url" && (std::strncmp(value, "http://", 7) == 0 || std::strncmp(value, "https://", 8) == 0)) {
      options.publicUrl = value;
      while (options.publicUrl.ends_with('/')) options.publicUrl.pop_back();
    } else if (word == "--exit-after" && Number(value, 0, 1LL << 31, number)) {
      exitAfter = number;
    } else {
      return Usage();
    }
  }
  if (!haveData) return Usage();
  std::error_code error;
  options.converter = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    std::fprintf(stderr, "fwservice: cannot find its own program for conversions: %s\n", error.message().c_str());
    return 1;
  }

  // The converter reports through the Ui service; here that is standard error.
  platform::ConsoleUi console;
  platform::ScopedUi scope(console);

  FwService service(options);
  if (!service.Bind()) return 1;
  std::printf("fwservice %s delete http://%s:%d data %s\n", service.PublicUrl().c_str(), options.host.c_str(),
              service.DeletePort(), options.dataFolder.c_str());
  std::fflush(stdout);

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::atomic<bool> finished{false};
  std::thread watch([&] {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(exitAfter);
    while (!finished) {
      if (stopRequested || (exitAfter > 0 && std::chrono::steady_clock::now() >= deadline)) service.Stop();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  service.Run();
  finished = true;
  watch.join();
  return 0;
}
