// fwservice --port P --delete-port Q --data DIR [--redis URL] [limits, see CommandLine.h]
// fwservice --worker --redis URL --data DIR [...]
// fwservice --status --redis URL
//
// Serves uploads, AVI-to-3GP/3G2 conversions, downloads and deletions for Frameweaver: on its
// own, or as a front end of a cluster whose conversions run on its workers. Port 0 takes any
// free port; the ports in use are printed on the first line of standard output (a worker
// prints its id there). "fwservice --convert ..." is the service's own conversion child.

#include <csignal>
#include <cstdio>
#include <cstring>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/ui/ConsoleUi.h"
#include "tools/fwservice/ClusterStatus.h"
#include "tools/fwservice/CommandLine.h"
#include "tools/fwservice/ConversionWorker.h"
#include "tools/fwservice/FwService.h"

namespace {

std::atomic<bool> stopRequested{false};

extern "C" void OnSignal(int) { stopRequested = true; }

// Runs the role until it returns; from SIGINT or SIGTERM on, or once exitAfter seconds
// (unless 0) have passed, calls stop every tenth of a second (a listener that had not yet
// started when asked first is stopped by a later call).
void RunUntilStopped(long long exitAfter, const std::function<void()>& run, const std::function<void()>& stop) {
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  // A write to a peer that has gone (Redis killed and started again, a client that hung up)
  // fails and is retried or dropped, instead of ending the member without a word.
  std::signal(SIGPIPE, SIG_IGN);
  std::atomic<bool> finished{false};
  std::thread watch([&] {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(exitAfter);
    while (!finished) {
      if (stopRequested || (exitAfter > 0 && std::chrono::steady_clock::now() >= deadline)) stop();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  run();
  finished = true;
  watch.join();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--convert") == 0) return RunConversionChild(argc, argv);

  auto line = ParseCommandLine(argc, argv);
  if (!line) return 2;
  if (line->role == ServiceRole::Status) return PrintClusterStatus(line->options.cluster);

  ServiceOptions& options = line->options;
  std::error_code error;
  options.converter = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    std::fprintf(stderr, "fwservice: cannot find its own program for conversions: %s\n", error.message().c_str());
    return 1;
  }

  // The converter reports through the Ui service; here that is standard error.
  platform::ConsoleUi console;
  platform::ScopedUi scope(console);

  if (line->role == ServiceRole::Worker) {
    std::atomic<bool> stopping{false};
    bool started = true;
    RunUntilStopped(
        line->exitAfter, [&] { started = RunConversionWorker(options, stopping); }, [&] { stopping = true; });
    return started ? 0 : 1;
  }

  FwService service(options);
  if (!service.Bind()) return 1;
  // The ports in use, and the base of the addresses given out when it is another.
  std::string listening = "http://" + options.host + ":" + std::to_string(service.Port());
  std::string publicBase = service.PublicUrl() == listening ? "" : " public " + service.PublicUrl();
  std::printf("fwservice %s delete http://%s:%d data %s%s\n", listening.c_str(), options.host.c_str(),
              service.DeletePort(), options.dataFolder.c_str(), publicBase.c_str());
  std::fflush(stdout);
  RunUntilStopped(line->exitAfter, [&] { service.Run(); }, [&] { service.Stop(); });
  return 0;
}
