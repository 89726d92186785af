// Frameweaver's own client against the service on its own and against a front end of a
// cluster: frameweaver-cli upload, the window's upload step with its QR code (drawn as the QR
// dialog draws it and read back by zbarimg) and the window's server conversion get the same
// answers from both.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "frameweaver/server/QrPicture.h"
#include "frameweaver/server/QrView.h"
#include "frameweaver/server/ServerSteps.h"
#include "platform/text/Cp932.h"
#include "platform/ui/RecordingUi.h"
#include "tests/platform/http/LoopbackServer.h"
#include "tests/platform/media/MediaTestTools.h"
#include "tests/support/QrCodeFile.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/fwservice/ServiceUnderTest.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ServiceMode;
using testing_support::ServiceUnderTest;
using testing_support::TempFolder;

// What Frameweaver's client met, with the service's own addresses written "ADDRESS".
struct ClientAnswers {
  int cliExit = -1;
  std::vector<std::string> cliLines;  // the address, the size and the closing line
  bool uploaded = false;
  uint32_t shownSize = 0;
  std::string qrText;
  bool fetchedWhole = false;
  size_t storedAfterUpload = 0;
  bool converted = false;
  std::map<std::string, std::string> result;  // ffprobe's codec and size of the saved 3GP
  size_t storedAfterConversion = 0;
  std::vector<std::string> messages;

  bool operator==(const ClientAnswers&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ClientAnswers& a) {
  out << "cli " << a.cliExit << " [";
  for (const std::string& line : a.cliLines) out << line << "|";
  out << "] upload " << a.uploaded << " " << a.shownSize << " qr " << a.qrText << " fetched " << a.fetchedWhole
      << " left " << a.storedAfterUpload << " converted " << a.converted;
  for (const auto& [key, value] : a.result) out << " " << key << "=" << value;
  return out << " left " << a.storedAfterConversion << " messages " << a.messages.size();
}

// The files the service stored (its dot folders left out).
size_t StoredCount(const TempFolder& data) {
  size_t count = 0;
  for (const auto& entry : fs::directory_iterator(data.Path())) {
    count += !entry.path().filename().string().starts_with(".");
  }
  return count;
}

// The QR dialog as the window shows it, read by zbarimg while it is open, as a phone would.
class QrReadingWindow final : public ServerStepWindow {
 public:
  QrReadingWindow(const TempFolder& work, std::string serviceUrl) : work_(work), serviceUrl_(std::move(serviceUrl)) {}

  void ShowQrDialog(const std::string& address, uint32_t size) override {
    answers.shownSize = size;
    QrView view(200, 200, 10);
    view.SetText(address);
    work_.Write("qr.png", EncodePicturePng(view.Picture()).value_or(std::vector<uint8_t>{}));
    std::string read = testing_support::ReadQrCodeFile(work_.File("qr.png"));
    answers.qrText = read == address && address.starts_with(serviceUrl_ + "/files/") ? "ADDRESS" : read;
    CInternet phone(size_t{1} << 24);
    phone.DownloadToBuffer(address);
    answers.fetchedWhole = phone.Buffer() == work_.Read("uploadj.swf");
  }
  void PostOutputDone() override {}

  ClientAnswers answers;

 private:
  const TempFolder& work_;
  std::string serviceUrl_;
};

ClientAnswers AnswersOf(ServiceMode mode) {
  TempFolder data, work;
  ServiceUnderTest service(mode, data.Path());
  EXPECT_TRUE(service.Ready());
  const std::string serviceUrl = service->ServiceUrl();
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);

  // frameweaver-cli upload, as a user runs it.
  work.WriteText("service.conf", "service = " + serviceUrl + "\ndelete = " + service->DeleteUrl() + "\n");
  work.Write("show.3gp", testing_support::PatternBytes(4321, 3));
  std::string folder = testing_support::ShellQuote(platform::Cp932ToUtf8(work.Path()).value());
  auto run = testing_support::RunCommand("cd " + folder + " && " + FRAMEWEAVER_CLI + " upload show.3gp --no-wait 2>&1");
  QrReadingWindow window(work, serviceUrl);
  window.answers.cliExit = run.exitCode;
  std::istringstream lines(run.output);
  std::vector<std::string> all;
  for (std::string line; std::getline(lines, line);) all.push_back(line);
  if (all.size() >= 3) {
    std::string address = all[0].starts_with(serviceUrl + "/files/") && all[0].ends_with(".3gp") ? "ADDRESS" : all[0];
    window.answers.cliLines = {address, all[1], all.back()};
  }

  // The window's upload: the QR dialog, then the server's copy deleted.
  work.Write("uploadj.swf", testing_support::PatternBytes(70001, 5));
  ServiceSettings settings{serviceUrl, service->DeleteUrl(), {}};
  window.answers.uploaded =
      RunServerStep(ServerStep::Upload, {work.File("uploadj.swf"), "", 240, 320, 1}, settings, window);
  window.answers.storedAfterUpload = StoredCount(data);

  // The window's server conversion of a portrait stage, saved beside the AVI.
  std::string avi = work.File("movie.avi");
  EXPECT_TRUE(testing_support::MakeFrameweaverAvi(avi, "testsrc=s=320x240", 1));
  window.answers.converted = RunServerStep(ServerStep::Save3gp, {avi, avi, 240, 320, 1}, settings, window);
  if (work.Has("movie.3gp")) {
    window.answers.result = testing_support::Probe(work.File("movie.3gp"), "stream=codec_name,width,height", "v:0");
  }
  window.answers.storedAfterConversion = StoredCount(data);
  window.answers.messages = ui.MessageTexts();
  return window.answers;
}

TEST(FwServiceClient, FrameweaverGetsTheSameAnswersFromAFrontEndAsFromTheServiceOnItsOwn) {
  testing_support::NoProxies();
  ClientAnswers alone = AnswersOf(ServiceMode::OnItsOwn);
  // What Frameweaver must meet in the first place.
  EXPECT_EQ(alone.cliExit, 0);
  const std::string closing = platform::Cp932ToUtf8("このダイアログを閉じるとサーバー上のファイルは削除されます。").value();
  EXPECT_EQ(alone.cliLines, (std::vector<std::string>{"ADDRESS", "4321 byte", closing}));
  EXPECT_TRUE(alone.uploaded);
  EXPECT_EQ(alone.shownSize, 70001u);
  EXPECT_EQ(alone.qrText, "ADDRESS");
  EXPECT_TRUE(alone.fetchedWhole);
  EXPECT_TRUE(alone.converted);
  EXPECT_EQ(alone.result["codec_name"], "mpeg4");
  EXPECT_EQ(alone.result["width"], "320");
  EXPECT_EQ(alone.result["height"], "240");
  EXPECT_EQ(alone.storedAfterUpload + alone.storedAfterConversion, 0u);
  EXPECT_TRUE(alone.messages.empty());

  EXPECT_EQ(AnswersOf(ServiceMode::FrontEnd), alone);
}

}  // namespace
