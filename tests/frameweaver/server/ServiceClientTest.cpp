// The service exchange against loopback servers of the test's own, which give the answers a
// real service might give, good and bad: bodies as sent, the answer's parts, the deletion
// afterwards, and every failure the user must be told about.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "common/Base64.h"
#include "frameweaver/server/ServerProtocol.h"
#include "frameweaver/server/ServerSteps.h"
#include "frameweaver/server/ServiceClient.h"
#include "platform/ui/RecordingUi.h"
#include "tests/platform/http/LoopbackServer.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::LoopbackServer;
using testing_support::NativeOf;
using testing_support::PatternBytes;
using testing_support::TempFolder;

// Compared whole with the recorded messages, so it has to match the program's text character for
// character.
const std::string SERVER_FAILED =
    "通信に失敗しました。サーバー変換を行っている場合は、[環境設定]のオプションをオフにしてください。";

// Copies by length, not up to a zero byte, so a body with a zero inside reaches the parser
// complete.
std::vector<uint8_t> Utf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

TEST(ServerAnswer, SizeCommaAndTheAddressAsItIs) {
  struct Case {
    std::string body;
    uint32_t size;
    std::string sizeText;
    std::string address;
  };
  // Damaged sizes are not refused: letters give 0, and a number too large for 32 bits gives
  // 0xFFFFFFFF. Without a comma the whole body is the size and the address stays empty. The last
  // case shows the limits of the texts: 300 digits are cut to 255 characters and 300 letters to
  // 259.
  const Case cases[] = {
      {"12345,http://127.0.0.1/files/a.3gp", 12345, "12345", "http://127.0.0.1/files/a.3gp"},
      {"12345,a,b", 12345, "12345", "a,b"},               // later commas belong to the address
      {"12345,address\n", 12345, "12345", "address\n"},   // no trimming
      {std::string("7,x\0tail", 8), 7, "7", "x"},        // the body ends at its first zero byte
      {"abc,x", 0, "abc", "x"},
      {"99999999999999,x", 0xFFFFFFFFu, "99999999999999", "x"},
      {"12345", 12345, "12345", ""},
      {std::string(300, '1') + "," + std::string(300, 'a'), 0xFFFFFFFFu, std::string(255, '1'), std::string(259, 'a')},
  };
  for (const Case& c : cases) {
    ServerAnswer answer = ParseServerAnswer(Utf(c.body));
    EXPECT_EQ(answer.size, c.size) << c.body.substr(0, 30);
    EXPECT_EQ(answer.sizeText, c.sizeText) << c.body.substr(0, 30);
    EXPECT_EQ(answer.address, c.address) << c.body.substr(0, 30);
  }
}

TEST(ServiceSettings, ReadFromTheConfigurationText) {
  // The text mixes what a hand-edited file may hold: a comment, an empty line, a carriage return
  // before the newline, and equals signs with and without spaces. The slash at the end of the
  // service address must go.
  auto settings = ParseServiceSettings(
      "# hosts\n\nservice = https://fw.example.com/\r\ndelete=http://10.0.0.2:81\nconnect_timeout = 3\nread_timeout=3600\n");
  ASSERT_TRUE(settings.has_value());
  EXPECT_EQ(settings->serviceUrl, "https://fw.example.com");
  EXPECT_EQ(settings->deleteUrl, "http://10.0.0.2:81");
  EXPECT_EQ(settings->timeouts.connect, std::chrono::seconds(3));
  // The text sets no send timeout, so this one keeps its default while its neighbours change.
  EXPECT_EQ(settings->timeouts.send, platform::HttpTimeouts{}.send);
  EXPECT_EQ(settings->timeouts.read, std::chrono::seconds(3600));

  auto defaults = ParseServiceSettings("");
  ASSERT_TRUE(defaults.has_value());
  EXPECT_EQ(defaults->serviceUrl, DEFAULT_SERVICE_URL);
  EXPECT_EQ(defaults->deleteUrl, DEFAULT_DELETE_URL);

  // Each text is paired with the line to be reported, counted from 1 with empty lines included,
  // hence 2 where a newline comes first. The timeouts 0 and 3601 lie just outside the range, whose
  // upper end 3600 is accepted above.
  const std::pair<std::string, int> bad[] = {
      {"service = ftp://host\n", 1},      {"\nservice =\n", 2},         {"host = http://a\n", 1},
      {"delete = http://\n", 1},           {"service = http://a b\n", 1}, {"service http://a\n", 1},
      {"delete = file:///etc/passwd\n", 1},
      {"read_timeout = 0\n", 1},          {"\nsend_timeout = 3601\n", 2}, {"connect_timeout = 5s\n", 1},
      {"read_timeout =\n", 1},
  };
  for (const auto& [text, line] : bad) {
    // No line has number 0, so a parser that fails without reporting a line is noticed.
    int badLine = 0;
    EXPECT_FALSE(ParseServiceSettings(text, &badLine).has_value()) << text;
    EXPECT_EQ(badLine, line) << text;
  }
}

TEST(ServiceSettings, DamagedFileIsReportedAndUsedForNothing) {
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);
  TempFolder dir;
  EXPECT_TRUE(LoadServiceSettings(dir.Path()).has_value());  // no file: the defaults
  dir.WriteText("service.conf", "service = gopher://old\n");
  // The result is empty and not the defaults, so a caller cannot go on to a host the file did not
  // name.
  EXPECT_FALSE(LoadServiceSettings(dir.Path()).has_value());
  // Exactly one message also shows that the folder without a file, tried first, was passed over in
  // silence.
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].text.find("service.conf"), std::string::npos);
}

// What the main window does with the dialog and the completion message.
class RecordingWindow final : public ServerStepWindow {
 public:
  std::vector<std::pair<std::string, uint32_t>> dialogs;
  int outputDone = 0;
  // Runs inside ShowQrDialog, before it returns, so a test can look at the servers at the moment
  // when the user would still have the dialog open.
  std::function<void()> whileDialogOpen;

  void ShowQrDialog(const std::string& address, uint32_t size) override {
    dialogs.emplace_back(address, size);
    // Calling an empty std::function throws, and most tests leave this one unset.
    if (whileDialogOpen) whileDialogOpen();
  }
  void PostOutputDone() override { ++outputDone; }
};

// Serves for posts and deletions alike; which host received it shows only in the list that holds
// it.
struct Request {
  std::string path;
  std::string body;
};

// A service host and a deletion host on loopback, answering as told.
class FakeService {
 public:
  FakeService() {
    // Both hosts answer on both paths because a deletion goes to the same path as the post it
    // follows, only on the other host.
    for (const char* path : {UPLOAD_PATH, CONVERT_PATH}) {
      service.PostBody(path, [this](const httplib::Request& request, const std::string& body, httplib::Response& response) {
        // Handlers run on the server's threads, so the lists are changed under the lock.
        std::lock_guard lock(mutex);
        posts.push_back({request.path, body});
        // Status and answer are read at each request, so a test can change them between two
        // exchanges with the same servers.
        response.status = status;
        response.set_content(answer, "text/plain");
      });
      deletion.PostBody(path, [this](const httplib::Request& request, const std::string& body, httplib::Response&) {
        std::lock_guard lock(mutex);
        deletions.push_back({request.path, body});
      });
    }
    service.server.Get("/files/result", [this](const httplib::Request&, httplib::Response& response) {
      // An empty download stands for a missing file. A test that wants 404 leaves the member
      // unset; a successful answer with an empty body cannot be set up this way.
      if (download.empty()) {
        response.status = 404;
      } else {
        response.set_content(download, "application/octet-stream");
      }
    });
    // The servers start only when all their routes are in place.
    service.Start();
    deletion.Start();
  }

  // The empty braces keep the default timeouts; tests that need others change them in their own
  // settings.
  ServiceSettings Settings() const { return {service.Base(), deletion.Base(), {}}; }
  std::string ResultAddress() const { return service.Url("/files/result"); }

  LoopbackServer service;
  LoopbackServer deletion;
  std::mutex mutex;
  int status = 200;
  std::string answer;
  std::string download;
  std::vector<Request> posts;
  std::vector<Request> deletions;
};

TEST(PostFileToServer, SmallFilesAreSentWithTheirBase64AndDeletedAfterTheDialog) {
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);
  FakeService fake;
  TempFolder dir;
  fake.answer = "2," + fake.ResultAddress();
  // Lengths 0, 1 and 2 go through every kind of Base64 ending: nothing, two equals signs and one.
  // The last name holds the characters that would break a form body.
  const std::pair<std::string, std::vector<uint8_t>> files[] = {
      {"zero.swf", {}}, {"one.swf", {0x01}}, {"two.swf", {0x01, 0x02}}, {"a&b=c%.swf", {0xFB, 0xFF}}};
  // The name is percent-encoded but the data is not: the bytes FB FF become "+/8=" and travel with
  // plus, slash and equals sign as they are.
  const std::string bodies[] = {"name=zero.swf&data=", "name=one.swf&data=AQ==", "name=two.swf&data=AQI=",
                                "name=a%26b%3Dc%25.swf&data=+/8="};
  for (size_t i = 0; i < 4; ++i) {
    dir.Write(files[i].first, files[i].second);
    RecordingWindow window;
    size_t deletionsBefore = fake.deletions.size();
    // The count from before the exchange must still hold while the dialog is open, since the user
    // needs the file on the server until then.
    window.whileDialogOpen = [&] { EXPECT_EQ(fake.deletions.size(), deletionsBefore); };
    ServerExchange exchange{fake.Settings(), "", "", &window};
    EXPECT_TRUE(PostFileToServer(exchange, dir.File(files[i].first), UPLOAD_PATH, 0, nullptr));
    // The fake service lives through the whole loop, so its list grows by one with each file.
    ASSERT_EQ(fake.posts.size(), i + 1);
    EXPECT_EQ(fake.posts[i].body, bodies[i]);
    EXPECT_EQ(fake.posts[i].path, UPLOAD_PATH);
    ASSERT_EQ(window.dialogs.size(), 1u);
    // The size comes from the answer and not from the file sent: it is 2 even for the empty
    // zero.swf.
    EXPECT_EQ(window.dialogs[0], std::make_pair(fake.ResultAddress(), uint32_t{2}));
    ASSERT_EQ(fake.deletions.size(), deletionsBefore + 1);
    EXPECT_EQ(fake.deletions.back().path, UPLOAD_PATH);
    // The address goes back just as the server gave it, without percent-encoding.
    EXPECT_EQ(fake.deletions.back().body, "del=" + fake.ResultAddress());
  }
  EXPECT_TRUE(ui.messages.empty());
}

TEST(ServerSteps, PortraitConversionSendsTheTurnedSizeAndSavesBesideTheAvi) {
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);
  FakeService fake;
  TempFolder dir;
  const std::vector<uint8_t> avi = PatternBytes(3000, 7);
  dir.Write("movie.avi", avi);
  fake.download = "converted video";
  // The announced size is the true one, 15 bytes, so the download fits.
  fake.answer = std::to_string(fake.download.size()) + "," + fake.ResultAddress();

  RecordingWindow window;
  // The stage is 240 wide and 320 high, and the request below must name it as 320x240.
  ServerStepJob job{dir.File("movie.avi"), dir.File("movie.avi"), 240, 320, 1};
  EXPECT_TRUE(RunServerStep(ServerStep::Save3gp, job, fake.Settings(), window));

  ASSERT_EQ(fake.posts.size(), 1u);
  EXPECT_EQ(fake.posts[0].path, CONVERT_PATH);
  EXPECT_EQ(fake.posts[0].body, "name=movie.avi&type=3gp&s=320x240&data=" + Base64Encode(avi));
  // The result takes the AVI's folder and name with the extension of the format asked for.
  EXPECT_EQ(dir.Read("movie.3gp"), Utf(fake.download));
  EXPECT_FALSE(dir.Has("movie.avi"));  // the server step deletes the job's AVI
  EXPECT_EQ(window.outputDone, 1);
  EXPECT_TRUE(window.dialogs.empty());
  ASSERT_EQ(fake.deletions.size(), 1u);
  EXPECT_EQ(fake.deletions[0].path, CONVERT_PATH);
  // The title changes for the time of the exchange and is then put back, with the stage's own 240
  // X 320 and not the turned size.
  EXPECT_EQ(ui.titles, (std::vector<std::string>{"サーバー処理中", "Frameweaver 240 X 320"}));
  EXPECT_TRUE(ui.messages.empty());

  // A landscape stage as it is, shown instead of saved.
  dir.Write("wide.avi", avi);
  RecordingWindow shown;
  EXPECT_TRUE(RunServerStep(ServerStep::Upload3g2, {dir.File("wide.avi"), dir.File("wide.avi"), 400, 240, 0},
                            fake.Settings(), shown));
  // The 38 characters are everything up to and including "data="; the Base64 text behind them is
  // left out of the comparison. The size is not turned this time.
  EXPECT_EQ(fake.posts[1].body.substr(0, 38), "name=wide.avi&type=3g2&s=400x240&data=");
  EXPECT_EQ(shown.dialogs.size(), 1u);
  EXPECT_EQ(shown.outputDone, 0);
  EXPECT_FALSE(dir.Has("wide.avi"));
  EXPECT_FALSE(dir.Has("wide.3g2"));
}

TEST(ServerSteps, FailedExchangesShowMessageTwoAndDeleteNothing) {
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);
  FakeService fake;
  TempFolder dir;
  dir.Write("uploadj.swf", PatternBytes(500, 1));
  struct Case {
    const char* what;
    int status;
    std::string answer;
  };
  // The first case has a usable body, so only the status can make it fail. The third has a size
  // but no comma, which parses to an empty address.
  const Case cases[] = {
      {"status 500", 500, "1," + fake.ResultAddress()},
      {"empty answer", 200, ""},
      {"no address", 200, "12345"},
  };
  for (const Case& c : cases) {
    fake.status = c.status;
    fake.answer = c.answer;
    // Cleared for each case, so that the comparison below finds one message and not those of
    // earlier cases too.
    ui.messages.clear();
    RecordingWindow window;
    EXPECT_FALSE(RunServerStep(ServerStep::Upload, {dir.File("uploadj.swf"), "", 320, 240, 0}, fake.Settings(), window))
        << c.what;
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{SERVER_FAILED}) << c.what;
    EXPECT_TRUE(window.dialogs.empty()) << c.what;
  }
  EXPECT_TRUE(fake.deletions.empty());

  // Nobody listening at all.
  ui.messages.clear();
  RecordingWindow window;
  // The port is one where nothing listens, so the connection itself fails and there is no status
  // or body to judge.
  ServiceSettings nowhere{"http://127.0.0.1:" + std::to_string(testing_support::ClosedPort()), fake.deletion.Base(), {}};
  EXPECT_FALSE(RunServerStep(ServerStep::Upload, {dir.File("uploadj.swf"), "", 320, 240, 0}, nowhere, window));
  EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{SERVER_FAILED});
  // A failed upload leaves the user's file in place, unlike the AVI of a conversion, which the
  // step deletes.
  EXPECT_TRUE(dir.Has("uploadj.swf"));
}

TEST(ServerSteps, AServerThatNeverAnswersIsGivenUpAndACancelIsSilent) {
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);
  testing_support::SilentListener silent;
  FakeService fake;
  TempFolder dir;
  dir.Write("uploadj.swf", PatternBytes(500, 1));
  ServiceSettings hanging{silent.Base(), fake.deletion.Base(), {}};
  // One second lets the wait run out soon. The user sees the same message as for a refused
  // request.
  hanging.timeouts.read = std::chrono::seconds(1);
  RecordingWindow window;
  EXPECT_FALSE(RunServerStep(ServerStep::Upload, {dir.File("uploadj.swf"), "", 320, 240, 0}, hanging, window));
  EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{SERVER_FAILED});

  // The job's cancel flag, already set, stops the exchange without a message.
  ui.messages.clear();
  // With an hour to wait, a run that ignored the flag could not pass by timing out early; only the
  // cancel can end it.
  hanging.timeouts.read = std::chrono::seconds(3600);
  // The job holds a pointer to the flag, so the flag has to outlive the run.
  std::atomic<bool> cancel{true};
  ServerStepJob job{dir.File("uploadj.swf"), "", 320, 240, 0, &cancel};
  EXPECT_FALSE(RunServerStep(ServerStep::Upload, job, hanging, window));
  // A cancelled step returns false just as a failed one does; the missing message is what tells
  // them apart.
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_TRUE(window.dialogs.empty());
  EXPECT_TRUE(fake.deletions.empty());
}

TEST(ServerSteps, ADownloadLargerThanAnnouncedFailsWithMessageTwoAndSavesNothing) {
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);
  FakeService fake;
  TempFolder dir;
  std::vector<uint8_t> large = PatternBytes(200000, 9);
  fake.download.assign(large.begin(), large.end());
  // The buffer holds the size announced and 64 KiB: to the byte it is whole, past it cut short.
  const std::pair<size_t, bool> cases[] = {{large.size() - 65536, true}, {large.size() - 65537, false}};
  for (const auto& [announced, whole] : cases) {
    SCOPED_TRACE(announced);
    ui.messages.clear();
    fake.deletions.clear();
    // The first round saves this file; left in place, it would make the second round look as if it
    // had saved something.
    std::filesystem::remove(NativeOf(dir.File("movie.3g2")));
    // Written anew for each round because the step deletes the job's AVI.
    dir.Write("movie.avi", PatternBytes(100, 2));
    fake.answer = std::to_string(announced) + "," + fake.ResultAddress();
    RecordingWindow window;
    EXPECT_EQ(RunServerStep(ServerStep::Save3g2, {dir.File("movie.avi"), dir.File("movie.avi"), 320, 240, 0},
                            fake.Settings(), window),
              whole);
    EXPECT_EQ(window.outputDone, whole ? 1 : 0);
    if (whole) {
      EXPECT_EQ(dir.Read("movie.3g2"), large);
      EXPECT_TRUE(ui.messages.empty());
    } else {
      EXPECT_FALSE(dir.Has("movie.3g2"));
      // The order counts: the reading error comes first, from the download, then the general
      // message for the failed exchange.
      EXPECT_EQ(ui.MessageTexts(), (std::vector<std::string>{"インターネット読み込みエラー", SERVER_FAILED}));
    }
    EXPECT_EQ(fake.deletions.size(), 1u);  // the server's copy goes either way
  }
}

TEST(ServerSteps, DownloadOfNothingShowsMessageZeroAndStillDeletes) {
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);
  FakeService fake;
  TempFolder dir;
  dir.Write("movie.avi", PatternBytes(100, 2));
  fake.answer = "10," + fake.ResultAddress();  // and the address gives 404
  RecordingWindow window;
  EXPECT_FALSE(RunServerStep(ServerStep::Save3gp, {dir.File("movie.avi"), dir.File("movie.avi"), 320, 240, 0},
                             fake.Settings(), window));
  // A download that brings nothing has its own message and not the general one, so it can be told
  // from one that was cut short.
  EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"CFrameweaverDlg::ErrorMsg"});
  EXPECT_FALSE(dir.Has("movie.3gp"));
  EXPECT_EQ(window.outputDone, 0);
  // The answer itself was good and gave an address, so the server is still asked to delete.
  // Exchanges that fail before that point send no deletion.
  ASSERT_EQ(fake.deletions.size(), 1u);
  EXPECT_EQ(fake.deletions[0].body, "del=" + fake.ResultAddress());
}

}  // namespace
