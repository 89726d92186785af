// The HTTP stand-in against a loopback server of the test's own: bodies arrive byte for
// byte, the first read is capped, and downloads keep to their capacity.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/Http.h"
#include "platform/ui/RecordingUi.h"
#include "tests/platform/http/LoopbackServer.h"
#include "tests/support/WaitUntil.h"

namespace {

using testing_support::LoopbackServer;

// Each value depends on its position, so a lost, repeated or shifted block shows up in a
// comparison. The product i * 31 runs through all 256 byte values before it repeats, and i / 251
// shifts the pattern so that it doesn't line up with blocks of 256: byte 0 is 0, while byte 256 is
// 7936 + 1 = 7937, which is 1 in eight bits.
std::vector<uint8_t> Bytes(size_t count) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i * 31 + i / 251);
  return bytes;
}

std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(PostForm, BodyArrivesAsBuiltWithTheOneContentTypeLine) {
  LoopbackServer loopback;
  std::string received, contentType, agent;
  // Starts as true so that the final EXPECT_FALSE also fails when the handler never ran.
  bool expectSent = true;
  loopback.PostBody("/work/get_file.php", [&](const httplib::Request& request, const std::string& body,
                                               httplib::Response& response) {
    // The handler runs on the server's thread and writes to this test's locals, which are read
    // only after PostForm has returned.
    received = body;
    contentType = request.get_header_value("Content-Type");
    agent = request.get_header_value("User-Agent");
    expectSent = request.has_header("Expect");
    response.set_content("4,http://127.0.0.1/a", "text/plain");
  });
  loopback.Start();
  // Characters a form encoder would rewrite: '+' '/' '=' '%' '&', a blank, bytes past ASCII.
  std::string sent = "name=a b%.swf&data=+/8=AA==";
  // The explicit length keeps the leading zero byte; built from the pointer alone, the string
  // would end there and add nothing.
  sent += std::string("\x00\xFF\x82\xA0", 4);
  sent += std::string(300000, 'Q');  // past the size at which libcurl would ask to continue
  platform::HttpAnswer answer = platform::PostForm(loopback.Url("/work/get_file.php"), sent, "Frameweaver");
  ASSERT_TRUE(answer.sent) << answer.error;
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(AsText(answer.firstRead), "4,http://127.0.0.1/a");
  // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not two bodies of
  // 300031 bytes.
  EXPECT_TRUE(received == sent) << received.size() << " bytes arrived of " << sent.size();
  EXPECT_EQ(contentType, "application/x-www-form-urlencoded");
  EXPECT_EQ(agent, "Frameweaver");
  EXPECT_FALSE(expectSent);
}

TEST(PostForm, StatusAndTheFirstReadOfTheAnswer) {
  LoopbackServer loopback;
  const std::vector<uint8_t> large = Bytes(200000);
  loopback.server.Post("/large", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(AsText(large), "application/octet-stream");
  });
  loopback.server.Post("/fail", [](const httplib::Request&, httplib::Response& response) {
    response.status = 500;
    response.set_content("broken", "text/plain");
  });
  loopback.Start();

  platform::HttpAnswer answer = platform::PostForm(loopback.Url("/large"), "x=1", "Frameweaver");
  ASSERT_TRUE(answer.sent);
  EXPECT_EQ(answer.status, 200);
  // Only the front of the 200000 bytes is handed over, and the end iterator is valid only while
  // HTTP_FIRST_READ_MAX is no larger than that body.
  EXPECT_EQ(answer.firstRead, std::vector<uint8_t>(large.begin(), large.begin() + platform::HTTP_FIRST_READ_MAX));

  answer = platform::PostForm(loopback.Url("/fail"), "x=1", "Frameweaver");
  // An error status is still an answer: sent stays true and the caller has to look at status.
  ASSERT_TRUE(answer.sent);
  EXPECT_EQ(answer.status, 500);
}

TEST(PostForm, NoAnswerFromAClosedPortOrAnotherProtocol) {
  // No LoopbackServer is built in this test, and it is that constructor which otherwise clears the
  // proxy settings.
  testing_support::NoProxies();
  const std::string urls[] = {
      "http://127.0.0.1:" + std::to_string(testing_support::ClosedPort()) + "/work/get_file.php",
      "file:///etc/hostname",
  };
  for (const std::string& url : urls) {
    platform::HttpAnswer answer = platform::PostForm(url, "x=1", "Frameweaver");
    EXPECT_FALSE(answer.sent) << url;
    EXPECT_FALSE(answer.error.empty()) << url;
  }
}

TEST(PostForm, GivesUpOnAServerThatNeverAnswersOrIsCancelled) {
  testing_support::NoProxies();
  testing_support::SilentListener silent;
  platform::HttpControl quick;
  quick.timeouts = {std::chrono::seconds(5), std::chrono::seconds(1), std::chrono::seconds(1)};
  // A small body waits for an answer that never comes; a large one stalls while it is sent.
  const std::pair<std::string, const char*> cases[] = {
      {"x=1", "the server did not answer in time"},
      {std::string(size_t{64} << 20, 'Q'), "the server took no more of the request in time"},
  };
  // Three bytes fit into the kernel's socket buffers, so that request goes out whole. The 64 MiB
  // body can't, because the listener never reads, and so the sending itself stalls.
  for (const auto& [body, reason] : cases) {
    platform::HttpAnswer answer = platform::PostForm(silent.Base() + "/work/get_file.php", body, "Frameweaver", true, quick);
    EXPECT_FALSE(answer.sent);
    EXPECT_EQ(answer.end, platform::HttpEnd::TimedOut);
    EXPECT_EQ(answer.error, reason);
  }

  // Cancelled while it waits for the answer, on a listener that no earlier caller waits at.
  testing_support::SilentListener unanswering;
  std::atomic<bool> cancel{false};
  // Leaves the timeouts at their defaults, so the expected end is Cancelled and not the TimedOut
  // of the cases above.
  platform::HttpControl patient{{}, &cancel};
  // The condition holds once the connection sits in the backlog. A connection there is never
  // accepted, so on the earlier listener HasCaller could be true before this request had even
  // begun.
  std::jthread user = testing_support::CancelWhen([&] { return unanswering.HasCaller(); }, cancel);
  platform::HttpAnswer answer =
      platform::PostForm(unanswering.Base() + "/work/get_file.php", "x=1", "Frameweaver", true, patient);
  user.join();
  EXPECT_FALSE(answer.sent);
  EXPECT_EQ(answer.end, platform::HttpEnd::Cancelled);

  CInternet download(1 << 20, quick);
  // A timeout is reported as a length of 0, as other failed downloads are.
  EXPECT_EQ(download.DownloadToBuffer(silent.Base() + "/files/a.3gp"), 0u);
}

TEST(CInternet, DownloadKeepsToItsCapacity) {
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);
  LoopbackServer loopback;
  const std::vector<uint8_t> file = Bytes(100000);
  loopback.server.Get("/files/movie.3gp", [&](const httplib::Request& request, httplib::Response& response) {
    // The test passes no agent to CInternet, so this name has to come from the class itself. The
    // check runs on the server's thread.
    EXPECT_EQ(request.get_header_value("User-Agent"), "GetHtml");
    response.set_content(AsText(file), "video/3gpp");
  });
  loopback.Start();

  // A body that fills the buffer to the last byte is whole.
  for (size_t capacity : {file.size() + 65536, file.size()}) {
    CInternet roomy(capacity);
    // With a capacity of exactly 100000 the buffer is full when the body ends, and that must not
    // be taken for an overflow.
    ASSERT_EQ(roomy.DownloadToBuffer(loopback.Url("/files/movie.3gp")), file.size()) << capacity;
    EXPECT_EQ(roomy.Buffer(), file) << capacity;
    EXPECT_FALSE(roomy.Overflowed()) << capacity;
  }
  EXPECT_TRUE(ui.messages.empty());

  // One byte more stops the reading with a message, and what came so far counts for nothing.
  for (size_t capacity : {file.size() - 1, size_t{65536}}) {
    // The messages add up from one capacity to the next; emptying them lets each round expect
    // exactly one.
    ui.messages.clear();
    CInternet tight(capacity);
    EXPECT_EQ(tight.DownloadToBuffer(loopback.Url("/files/movie.3gp")), 0u) << capacity;
    EXPECT_TRUE(tight.Buffer().empty()) << capacity;
    EXPECT_TRUE(tight.Overflowed()) << capacity;
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"インターネット読み込みエラー"}) << capacity;
  }
}

TEST(CInternet, NothingFromAMissingFileAClosedPortOrAnotherProtocol) {
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);
  LoopbackServer loopback;
  loopback.server.Get("/gone", [](const httplib::Request&, httplib::Response& response) {
    response.status = 404;
    // The 404 carries a body of nine bytes, so a result of 0 shows that the status makes the
    // download fail and not an empty answer.
    response.set_content("not found", "text/plain");
  });
  loopback.Start();
  const std::string addresses[] = {
      loopback.Url("/gone"),
      "http://127.0.0.1:" + std::to_string(testing_support::ClosedPort()) + "/files/a.3gp",
      "file:///etc/hostname",
  };
  for (const std::string& address : addresses) {
    CInternet internet(1 << 20);
    EXPECT_EQ(internet.DownloadToBuffer(address), 0u) << address;
    EXPECT_TRUE(internet.Buffer().empty()) << address;
  }
  // Unlike an overflow, these failures are silent: the caller learns of them only from the 0 and
  // the empty buffer.
  EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
