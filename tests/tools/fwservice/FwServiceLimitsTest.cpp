// fwservice, on its own and as a front end of a cluster, against clients that try to hold it
// or bloat it: tricklers, endless headers, connections past the bound and piles of byte
// ranges; and a restart, after which the stored files are still its own.

#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "common/Base64.h"
#include "platform/http/Http.h"
#include "platform/ui/RecordingUi.h"
#include "tests/platform/http/LoopbackServer.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/fwservice/FwServiceProcess.h"
#include "tests/tools/fwservice/RawConnection.h"
#include "tests/tools/fwservice/ServiceClients.h"
#include "tests/tools/fwservice/ServiceUnderTest.h"

namespace {

using namespace std::chrono_literals;
using testing_support::PatternBytes;
using testing_support::PortOf;
using testing_support::RawConnection;
using testing_support::ServiceMode;
using testing_support::ServiceUnderTest;
using testing_support::TempFolder;
using testing_support::Fetch;
using testing_support::Trickle;
using testing_support::UPLOAD;
using testing_support::Upload;

// Runs a real service process in each test, in the mode given by the test parameter, and talks to
// it over loopback sockets. A test builds its ServiceUnderTest on the fixture's folder, asserts
// that it is ready, and only then reads the port and addresses from it. Raw connections send
// requests that are unfinished or too large, while the upload and fetch helpers check that
// ordinary clients still get their bytes back. Limits are passed on the command line where a test
// needs them small, so waiting times and connection counts here must be kept in step with those
// values.
class FwServiceLimits : public ::testing::TestWithParam<ServiceMode> {
 protected:
  void SetUp() override { testing_support::NoProxies(); }
  platform::RecordingUi ui_;
  // Holds a reference to ui_, so it must be declared after it: members are destroyed in reverse
  // order, and the recorder then outlives the scope.
  platform::ScopedUi scope_{ui_};
  // Belongs to the fixture and not to the service, so it outlives the service object in the test
  // body and keeps its content across a restart.
  TempFolder data_;
};

TEST_P(FwServiceLimits, TricklersDoNotBlockUploadsAndAreCutOffInTime) {
  // Both limits are 8 s, well under the 20 s given to each trickler, so the service's cut-off
  // comes before a trickler's own end.
  ServiceUnderTest service(GetParam(), data_.Path(), {"--header-timeout", "8", "--request-timeout", "8"});
  ASSERT_TRUE(service.Ready());
  int port = PortOf(service->ServiceUrl());
  const std::string bodyHead = testing_support::TrickledUploadHead();
  const std::string headerHead = "GET /files/x HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  std::vector<std::future<std::string>> tricklers;
  for (int i = 0; i < 8; ++i) tricklers.push_back(std::async(std::launch::async, Trickle, port, bodyHead, 20s));
  // The first eight stall in the body and these four in the headers, so both timeouts are
  // exercised.
  for (int i = 0; i < 4; ++i) tricklers.push_back(std::async(std::launch::async, Trickle, port, headerHead, 20s));
  std::this_thread::sleep_for(500ms);  // every trickler holds its connection

  const std::vector<uint8_t> file = PatternBytes(300000, 7);
  std::string address = Upload(*service, file);
  EXPECT_EQ(Fetch(address), file);
  // Answered while every trickler still holds its connection, not after they were cut off.
  for (auto& trickler : tricklers) EXPECT_EQ(trickler.wait_for(0s), std::future_status::timeout);
  // get() blocks until that trickler ends, so this must come after the check that all are still
  // running.
  for (auto& trickler : tricklers) EXPECT_TRUE(trickler.get().starts_with("HTTP/1.1 408 ")) << "not cut off";
}

TEST_P(FwServiceLimits, ConnectionsPastTheBoundAreAnsweredAtOnce) {
  ServiceUnderTest service(GetParam(), data_.Path(), {"--max-connections", "3"});
  ASSERT_TRUE(service.Ready());
  int port = PortOf(service->ServiceUrl());
  {
    // Declared in an inner block so that leaving it destroys the connections, which frees the
    // places needed by the upload below.
    std::vector<std::unique_ptr<RawConnection>> silent;
    for (int i = 0; i < 3; ++i) silent.push_back(std::make_unique<RawConnection>(port));
    // Gives the service time to take in the three silent connections; without it the fourth might
    // be counted before them and get a place.
    std::this_thread::sleep_for(300ms);
    RawConnection extra(port);
    extra.Send("GET /files/x HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_TRUE(extra.ReadAll(3s).starts_with("HTTP/1.1 503 "));
  }
  // Closed by their clients, the silent connections give their places back.
  std::this_thread::sleep_for(500ms);
  const std::vector<uint8_t> file = PatternBytes(1000, 2);
  EXPECT_EQ(Fetch(Upload(*service, file)), file);
}

TEST_P(FwServiceLimits, OversizedHeadersAreRefusedWithBoundedMemory) {
  ServiceUnderTest service(GetParam(), data_.Path());
  ASSERT_TRUE(service.Ready());
  int port = PortOf(service->ServiceUrl());
  const std::vector<uint8_t> file = PatternBytes(1000, 3);
  std::string address = Upload(*service, file);
  // Taken after a normal upload, so the cost of ordinary work is already in the baseline and the
  // later difference shows what the header floods added.
  long before = service->PeakMemoryKib();
  ASSERT_GT(before, 0);

  // 48 MB of header lines, sent until the service stops taking them.
  RawConnection flood(port);
  flood.Send("GET /files/x HTTP/1.1\r\nHost: 127.0.0.1\r\n");
  // Each line is 8 + 1000 + 2 = 1010 bytes, so the loop would need nearly 50,000 of them to reach
  // its 48 MB cap.
  const std::string line = "X-Fill: " + std::string(1000, 'f') + "\r\n";
  size_t sent = 0;
  while (sent < (size_t{48} << 20) && !flood.Readable() && flood.Send(line)) sent += line.size();
  EXPECT_TRUE(flood.ReadAll(5s).starts_with("HTTP/1.1 431 "));
  // Counts what the socket accepted, which includes bytes still in kernel buffers, so the bound is
  // looser than what the service itself may read.
  EXPECT_LT(sent, size_t{8} << 20) << "the service kept reading";

  // Many short lines are refused just the same.
  std::string many = "GET /files/x HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  // These 200 lines come to only 1890 bytes, less than two of the long ones above, so the refusal
  // here must come from their number and not their size.
  for (int i = 0; i < 200; ++i) many += "X-" + std::to_string(i) + ": 1\r\n";
  RawConnection counted(port);
  counted.Send(many + "\r\n");
  EXPECT_TRUE(counted.ReadAll(5s).starts_with("HTTP/1.1 431 "));

  EXPECT_LT(service->PeakMemoryKib() - before, 16 * 1024) << "KiB grown";
  EXPECT_EQ(Fetch(address), file);
}

// A browser or phone that opens an uploaded video's address is told what it is.
TEST_P(FwServiceLimits, UploadedVideosAreServedAsTheirKind) {
  ServiceUnderTest service(GetParam(), data_.Path());
  ASSERT_TRUE(service.Ready());
  httplib::Client client("127.0.0.1", PortOf(service->ServiceUrl()));
  const std::pair<const char*, const char*> kinds[] = {{"movie.mp4", "video/mp4"},
                                                      {"movie.webm", "video/webm"},
                                                      {"movie.3gp", "video/3gpp"},
                                                      {"a.bin", "application/octet-stream"}};
  for (const auto& [name, type] : kinds) {
    std::string body = std::string("name=") + name + "&data=" + Base64Encode(PatternBytes(100, 1));
    platform::HttpAnswer answer =
        platform::PostForm(service->ServiceUrl() + UPLOAD, body, "test", true, testing_support::MinuteAtMost());
    ASSERT_EQ(answer.status, 200) << name;
    std::string text(answer.firstRead.begin(), answer.firstRead.end());
    // The address follows the first comma of the answer; cutting the service's base off its front
    // leaves the path that the client needs.
    std::string path = text.substr(text.find(',') + 1).substr(service->ServiceUrl().size());
    auto got = client.Get(path.c_str());
    // The result is empty when no answer arrived, so it must be checked before it is dereferenced.
    ASSERT_TRUE(got) << name;
    EXPECT_EQ(got->get_header_value("Content-Type"), type) << name;
  }
}

TEST_P(FwServiceLimits, ManyRangesGetTheFileOnceAndAFewStillWork) {
  ServiceUnderTest service(GetParam(), data_.Path());
  ASSERT_TRUE(service.Ready());
  const std::vector<uint8_t> file = PatternBytes(50000, 9);
  std::string address = Upload(*service, file);
  std::string path = address.substr(service->ServiceUrl().size());
  httplib::Client client("127.0.0.1", PortOf(service->ServiceUrl()));
  client.set_read_timeout(10, 0);

  std::string many = "bytes=0-";
  // Each range covers the whole file, so honouring all 2000 would mean sending 100,000,000 bytes
  // for a 50,000 byte file.
  for (int i = 1; i < 2000; ++i) many += ",0-";
  auto whole = client.Get(path.c_str(), {{"Range", many}});
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 200);
  // Compared inside EXPECT_TRUE so that a failure prints the size and not two 50,000 byte strings.
  EXPECT_TRUE(whole->body == std::string(file.begin(), file.end())) << whole->body.size() << " bytes";

  auto one = client.Get(path.c_str(), {{"Range", "bytes=100-109"}});
  ASSERT_TRUE(one);
  EXPECT_EQ(one->status, 206);
  // Range ends are inclusive while iterator ends are not: 100-109 is ten bytes, hence begin() +
  // 110.
  EXPECT_EQ(one->body, std::string(file.begin() + 100, file.begin() + 110));

  auto two = client.Get(path.c_str(), {{"Range", "bytes=0-9,49990-49999"}});
  ASSERT_TRUE(two);
  EXPECT_EQ(two->status, 206);
  EXPECT_NE(two->get_header_value("Content-Type").find("multipart/byteranges"), std::string::npos);
  EXPECT_NE(two->body.find(std::string(file.end() - 10, file.end())), std::string::npos);
  // Two ranges of ten bytes plus their part headers stay far below 1000, which shows the rest of
  // the file was not sent.
  EXPECT_LT(two->body.size(), 1000u);
}

TEST_P(FwServiceLimits, ARestartKeepsStoredFilesDownloadableAndDeletable) {
  ServiceUnderTest service(GetParam(), data_.Path());
  ASSERT_TRUE(service.Ready());
  std::vector<uint8_t> kept = PatternBytes(20000, 4);
  std::string keptAddress = Upload(*service, kept);
  std::string goneAddress = Upload(*service, PatternBytes(10, 5));
  ASSERT_EQ(platform::PostForm(service->DeleteUrl() + UPLOAD, "del=" + goneAddress, "test").status, 200);
  service->Stop();
  // Laid in the folder while the service was down: a name of its form, but not its file.
  data_.WriteText("0123456789abcdef0123456789abcdef.swf", "not ours");

  service.Restart();
  ASSERT_TRUE(service->Ready());
  // Uses the address from before the restart unchanged, so the service must come back on the same
  // port. It also gives the empty answers below their meaning, as they could otherwise come from
  // an unreachable service.
  EXPECT_EQ(Fetch(keptAddress), kept);
  EXPECT_TRUE(Fetch(goneAddress).empty());
  const std::string foreign = service->ServiceUrl() + "/files/0123456789abcdef0123456789abcdef.swf";
  EXPECT_TRUE(Fetch(foreign).empty());
  // The file does exist in the folder, so 404 shows that a matching name alone does not make it
  // deletable.
  EXPECT_EQ(platform::PostForm(service->DeleteUrl() + UPLOAD, "del=" + foreign, "test").status, 404);
  EXPECT_EQ(platform::PostForm(service->DeleteUrl() + UPLOAD, "del=" + keptAddress, "test").status, 200);
  EXPECT_TRUE(Fetch(keptAddress).empty());

  // A second restart shows that the deletion lasts and is not merely remembered by the running
  // process.
  service.Restart();
  ASSERT_TRUE(service->Ready());
  EXPECT_TRUE(Fetch(keptAddress).empty());
  // Looks at the disk itself: neither the two restarts nor the refused deletion may remove a file
  // the service did not store.
  EXPECT_TRUE(data_.Has("0123456789abcdef0123456789abcdef.swf"));
}

// Runs each test above once per mode, so an expectation added there must hold both alone and
// behind the cluster's front end.
INSTANTIATE_TEST_SUITE_P(Modes, FwServiceLimits,
                         ::testing::Values(ServiceMode::OnItsOwn, ServiceMode::FrontEnd),
                         testing_support::ServiceModeName);

}  // namespace
