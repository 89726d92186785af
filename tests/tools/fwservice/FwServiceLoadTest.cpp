// fwservice under load on loopback, on its own and as a front end of a cluster: eight
// clients upload 5 MB files in parallel while eight
// others trickle their bodies and one keeps asking for 2000 ranges. Every upload must be
// answered and come back byte for byte, and the service must stay under its memory bound.
// The run is bounded in count (three rounds per uploader) and stops by itself; it prints
// the uploads per second it saw.

#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

#include "platform/ui/RecordingUi.h"
#include "tests/platform/http/LoopbackServer.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/fwservice/FwServiceProcess.h"
#include "tests/tools/fwservice/ServiceClients.h"
#include "tests/tools/fwservice/ServiceUnderTest.h"

namespace {

using testing_support::FwServiceProcess;
using testing_support::PatternBytes;
using testing_support::PortOf;
using testing_support::ServiceMode;
using testing_support::ServiceUnderTest;

constexpr int UPLOADERS = 8;
constexpr int ROUNDS = 3;
constexpr size_t FILE_BYTES = size_t{5} << 20;
constexpr int TRICKLERS = 8;
// The service's peak resident memory under this load, in KiB. In the sanitizer build its
// quarantine of freed memory is kept small: what counts is what the service holds.
constexpr long MEMORY_BOUND_KIB = 200 * 1024;
constexpr const char* SMALL_QUARANTINE = "quarantine_size_mb=4";

// Adds to ASAN_OPTIONS for the processes started while it lives.
class ScopedSanitizerOptions {
 public:
  explicit ScopedSanitizerOptions(const std::string& extra) {
    const char* current = std::getenv("ASAN_OPTIONS");
    if (current) saved_ = current;
    had_ = current != nullptr;
    ::setenv("ASAN_OPTIONS", (had_ && !saved_.empty() ? saved_ + ":" + extra : extra).c_str(), 1);
  }
  ~ScopedSanitizerOptions() {
    if (had_) {
      ::setenv("ASAN_OPTIONS", saved_.c_str(), 1);
    } else {
      ::unsetenv("ASAN_OPTIONS");
    }
  }

 private:
  std::string saved_;
  bool had_ = false;
};

// Uploads, fetches back and deletes its files; how many came back byte for byte.
int UploadRounds(const FwServiceProcess& service, int uploader) {
  int whole = 0;
  for (int round = 0; round < ROUNDS; ++round) {
    const std::vector<uint8_t> file = PatternBytes(FILE_BYTES, static_cast<uint8_t>(uploader * ROUNDS + round));
    std::string address = testing_support::Upload(service, file);
    if (address.empty()) continue;
    if (testing_support::Fetch(address) == file) ++whole;
    platform::PostForm(service.DeleteUrl() + testing_support::UPLOAD, "del=" + address, "test", false,
                       testing_support::MinuteAtMost());
  }
  return whole;
}

// Asks for 2000 ranges of a 50 KB file until told to stop; the largest answer it got.
size_t AskForRanges(const FwServiceProcess& service, const std::atomic<bool>& done) {
  std::string address = testing_support::Upload(service, PatternBytes(50000, 1));
  std::string path = address.substr(service.ServiceUrl().size());
  std::string ranges = "bytes=0-";
  for (int i = 1; i < 2000; ++i) ranges += ",0-";
  size_t largest = 0;
  httplib::Client client("127.0.0.1", PortOf(service.ServiceUrl()));
  client.set_read_timeout(60, 0);
  while (!done) {
    auto answer = client.Get(path.c_str(), {{"Range", ranges}});
    if (answer) largest = std::max(largest, answer->body.size());
  }
  return largest;
}

class FwServiceLoad : public ::testing::TestWithParam<ServiceMode> {};

TEST_P(FwServiceLoad, UploadsGoThroughTricklersAndRangesWithinTheMemoryBound) {
  testing_support::NoProxies();
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);
  testing_support::TempFolder data;
  ScopedSanitizerOptions sanitizer(SMALL_QUARANTINE);
  ServiceUnderTest service(GetParam(), data.Path(), {"--request-timeout", "20"});
  ASSERT_TRUE(service.Ready());
  int port = PortOf(service->ServiceUrl());

  std::atomic<bool> done{false};
  std::vector<std::future<std::string>> tricklers;
  for (int i = 0; i < TRICKLERS; ++i) {
    tricklers.push_back(std::async(std::launch::async, testing_support::Trickle, port,
                                   testing_support::TrickledUploadHead(), std::chrono::seconds(30)));
  }
  auto ranges = std::async(std::launch::async, AskForRanges, std::cref(*service), std::cref(done));

  auto start = std::chrono::steady_clock::now();
  std::vector<std::future<int>> uploaders;
  for (int i = 0; i < UPLOADERS; ++i) uploaders.push_back(std::async(std::launch::async, UploadRounds, std::cref(*service), i));
  int whole = 0;
  for (auto& uploader : uploaders) whole += uploader.get();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  done = true;
  size_t largestRanges = ranges.get();
  long peak = service->PeakMemoryKib();

  EXPECT_EQ(whole, UPLOADERS * ROUNDS);
  EXPECT_LE(largestRanges, size_t{50000});
  EXPECT_GT(peak, 0);
  EXPECT_LT(peak, MEMORY_BOUND_KIB);
  for (auto& trickler : tricklers) EXPECT_TRUE(trickler.get().starts_with("HTTP/1.1 408 "));
  std::printf("fwservice load: %d uploads of %zu bytes in %.1f s (%.2f uploads/s), peak memory %ld KiB (bound %ld KiB)\n",
              whole, FILE_BYTES, seconds, whole / seconds, peak, MEMORY_BOUND_KIB);
  ::testing::Test::RecordProperty("uploads_per_second", std::to_string(whole / seconds));
  ::testing::Test::RecordProperty("peak_memory_kib", std::to_string(peak));
}

INSTANTIATE_TEST_SUITE_P(Modes, FwServiceLoad, ::testing::Values(ServiceMode::OnItsOwn, ServiceMode::FrontEnd),
                         testing_support::ServiceModeName);

}  // namespace
