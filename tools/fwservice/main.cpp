// fwservice --port P --delete-port Q --data DIR [--host ADDRESS] [--public-url URL]
//           [--max-body BYTES] [--exit-after SECONDS]
//
// Serves uploads, AVI-to-3GP/3G2 conversions, downloads and deletions for Frameweaver. Port 0
// takes any free port; the ports in use are printed on the first line of standard output.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/ui/ConsoleUi.h"
#include "tools/fwservice/FwService.h"

namespace {

std::atomic<bool> stopRequested{false};

extern "C" void OnSignal(int) { stopRequested = true; }

int Usage() {
  std::fputs("usage: fwservice --port P --delete-port Q --data DIR [--host ADDRESS] [--public-url URL]\n"
             "                 [--max-body BYTES] [--exit-after SECONDS]\n",
             stderr);
  return 2;
}

bool Number(const char* text, long long low, long long high, long long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(text, &end, 10);
  return errno == 0 && end != text && *end == '\0' && value >= low && value <= high;
}

}  // namespace

int main(int argc, char** argv) {
  ServiceOptions options;
  long long exitAfter = 0;
  bool haveData = false;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (i + 1 >= argc) return Usage();
    const char* value = argv[++i];
    long long number = 0;
    if (word == "--port" && Number(value, 0, 65535, number)) {
      options.port = static_cast<int>(number);
    } else if (word == "--delete-port" && Number(value, 0, 65535, number)) {
      options.deletePort = static_cast<int>(number);
    } else if (word == "--data" && *value) {
      options.dataFolder = value;
      haveData = true;
    } else if (word == "--host" && *value) {
      options.host = value;
    } else if (word == "--public-url" && (std::strncmp(value, "http://", 7) == 0 || std::strncmp(value, "https://", 8) == 0)) {
      options.publicUrl = value;
      while (options.publicUrl.ends_with('/')) options.publicUrl.pop_back();
    } else if (word == "--max-body" && Number(value, 1, 1LL << 40, number)) {
      options.maxBody = static_cast<size_t>(number);
    } else if (word == "--exit-after" && Number(value, 0, 1LL << 31, number)) {
      exitAfter = number;
    } else {
      return Usage();
    }
  }
  if (!haveData) return Usage();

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
