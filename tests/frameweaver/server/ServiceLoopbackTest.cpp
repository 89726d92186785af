// The server steps end to end against fwservice started by the test on loopback: files come
// back byte for byte and are deleted afterwards, and real AVIs are converted to 3GP and 3G2
// that ffprobe reads.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frameweaver/server/ServerSteps.h"
#include "platform/http/Http.h"
#include "platform/text/Cp932.h"
#include "platform/ui/RecordingUi.h"
#include "tests/platform/http/LoopbackServer.h"
#include "tests/platform/media/MediaTestTools.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/fwservice/FwServiceProcess.h"

namespace {

using testing_support::FwServiceProcess;
using testing_support::PatternBytes;
using testing_support::Probe;
using testing_support::TempFolder;

// Files stored in fwservice's folder (its work area left out).
std::vector<std::string> Stored(const TempFolder& data) {
  std::vector<std::string> names;
  for (const std::string& name : data.AllFiles()) {
    if (!name.starts_with(".work")) names.push_back(name);
  }
  return names;
}

class ServiceLoopback : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::NoProxies();
    ASSERT_TRUE(service_.Ready());
    settings_ = {service_.ServiceUrl(), service_.DeleteUrl()};
  }

  TempFolder data_;
  FwServiceProcess service_{FWSERVICE, data_.Path()};
  ServiceSettings settings_;
  TempFolder work_;
};

// A QR dialog that, while it is open, fetches the address the way a phone would.
class FetchingWindow final : public ServerStepWindow {
 public:
  explicit FetchingWindow(const TempFolder& data) : data_(data) {}
  std::vector<uint8_t> fetched;
  std::vector<std::string> storedWhileOpen;
  std::string address;
  uint32_t size = 0;
  int outputDone = 0;

  void ShowQrDialog(const std::string& shownAddress, uint32_t shownSize) override {
    address = shownAddress;
    size = shownSize;
    storedWhileOpen = Stored(data_);
    CInternet phone(size_t{1} << 26);
    phone.DownloadToBuffer(address);
    fetched = phone.Buffer();
  }
  void PostOutputDone() override { ++outputDone; }

 private:
  const TempFolder& data_;
};

TEST_F(ServiceLoopback, UploadComesBackByteForByteAndIsDeletedAfterTheDialog) {
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);
  // Every byte value, so that the Base64 text carries '+', '/' and '=' padding.
  std::vector<uint8_t> file = PatternBytes(300001, 5);
  for (int i = 0; i < 256; ++i) file[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  work_.Write("uploadj.swf", file);

  FetchingWindow window(data_);
  ASSERT_TRUE(RunServerStep(ServerStep::Upload, {work_.File("uploadj.swf"), "", 240, 320, 1}, settings_, window));
  EXPECT_EQ(window.size, file.size());
  EXPECT_TRUE(window.address.starts_with(service_.ServiceUrl() + "/files/")) << window.address;
  EXPECT_TRUE(window.address.ends_with(".swf")) << window.address;
  ASSERT_EQ(window.storedWhileOpen.size(), 1u);
  EXPECT_TRUE(window.fetched == file) << window.fetched.size() << " bytes fetched";
  EXPECT_TRUE(Stored(data_).empty());  // deleted once the dialog closed
  EXPECT_TRUE(work_.Has("uploadj.swf"));
  EXPECT_TRUE(ui.messages.empty());
}

struct Conversion {
  ServerStep step;
  int stageWidth, stageHeight, portrait;
  const char* extension;
  const char* majorBrand;
};

TEST_F(ServiceLoopback, ServerConversionsOfARealAviAreReadByFfprobe) {
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);
  const Conversion conversions[] = {
      // A portrait 240 x 320 stage renders its frames turned: a 320 x 240 AVI, s=320x240.
      {ServerStep::Save3gp, 240, 320, 1, "3gp", "mmp4"},
      {ServerStep::Save3g2, 400, 240, 0, "3g2", "3g2a"},
  };
  for (const Conversion& c : conversions) {
    int width = c.portrait ? c.stageHeight : c.stageWidth;
    int height = c.portrait ? c.stageWidth : c.stageHeight;
    std::string avi = work_.File("movie.avi");
    ASSERT_TRUE(testing_support::MakeFrameweaverAvi(
        avi, "testsrc=s=" + std::to_string(width) + "x" + std::to_string(height), 2));
    FetchingWindow window(data_);
    ASSERT_TRUE(RunServerStep(c.step, {avi, avi, c.stageWidth, c.stageHeight, c.portrait}, settings_, window));
    std::string result = work_.File(std::string("movie.") + c.extension);
    ASSERT_TRUE(work_.Has(std::string("movie.") + c.extension)) << c.extension;
    EXPECT_FALSE(work_.Has("movie.avi"));
    EXPECT_EQ(window.outputDone, 1);
    auto video = Probe(result, "stream=codec_name,width,height", "v:0");
    EXPECT_EQ(video["codec_name"], "mpeg4") << c.extension;
    EXPECT_EQ(video["width"], std::to_string(width)) << c.extension;
    EXPECT_EQ(video["height"], std::to_string(height)) << c.extension;
    EXPECT_EQ(Probe(result, "format_tags=major_brand")["TAG:major_brand"], c.majorBrand);
    EXPECT_TRUE(Stored(data_).empty()) << c.extension;
  }
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ServiceLoopback, ConvertedUploadIsShownAndFetchedLikeAnyFile) {
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);
  std::string avi = work_.File("uploadj.avi");
  ASSERT_TRUE(testing_support::MakeFrameweaverAvi(avi, "testsrc=s=320x240", 1));
  FetchingWindow window(data_);
  ASSERT_TRUE(RunServerStep(ServerStep::Upload3gp, {avi, avi, 320, 240, 0}, settings_, window));
  ASSERT_FALSE(window.fetched.empty());
  EXPECT_EQ(window.fetched.size(), window.size);
  work_.Write("fetched.3gp", window.fetched);
  EXPECT_EQ(Probe(work_.File("fetched.3gp"), "stream=codec_name", "v:0")["codec_name"], "mpeg4");
  EXPECT_FALSE(work_.Has("uploadj.avi"));
  EXPECT_FALSE(work_.Has("uploadj.3gp"));
  EXPECT_TRUE(Stored(data_).empty());
}

TEST_F(ServiceLoopback, CliUploadPrintsTheAddressAndCleansUp) {
  work_.WriteText("service.conf", "service = " + service_.ServiceUrl() + "\ndelete = " + service_.DeleteUrl() + "\n");
  work_.Write("show.3gp", PatternBytes(4321, 3));
  std::string folder = testing_support::ShellQuote(platform::Cp932ToUtf8(work_.Path()).value());
  auto run = testing_support::RunCommand("cd " + folder + " && " + FRAMEWEAVER_CLI +
                                         " upload show.3gp --no-wait 2>/dev/null");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.output.find(service_.ServiceUrl() + "/files/"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\n4321 byte\n"), std::string::npos) << run.output;
  EXPECT_TRUE(Stored(data_).empty());

  // An AVI is not for phones, as in the upload dialog.
  work_.Write("show.avi", PatternBytes(10, 3));
  auto refused = testing_support::RunCommand("cd " + folder + " && " + FRAMEWEAVER_CLI + " upload show.avi 2>&1");
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.output.find(platform::Cp932ToUtf8("このフォーマットのファイルは携帯に転送できません。").value()),
            std::string::npos);
}

}  // namespace
