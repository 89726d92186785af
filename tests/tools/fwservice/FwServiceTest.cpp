// fwservice as a client meets it on loopback, on its own and as a front end of a cluster:
// the raw form body survives Base64's '+', '/' and '=', and every request that could reach
// past its folder or its own files is refused.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/Base64.h"
#include "platform/http/Http.h"
#include "platform/ui/RecordingUi.h"
#include "tests/platform/http/LoopbackServer.h"
#include "tests/platform/media/MediaTestTools.h"
#include "tests/support/ShownFrames.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/fwservice/FwServiceProcess.h"
#include "tests/tools/fwservice/ServiceUnderTest.h"
#include "tools/fwservice/FormBody.h"

namespace {

using testing_support::FwServiceProcess;
using testing_support::PatternBytes;
using testing_support::ServiceMode;
using testing_support::ServiceUnderTest;
using testing_support::TempFolder;

constexpr const char* UPLOAD = "/work/get_file.php";
constexpr const char* CONVERT = "/Cadenza/Convert/avi23gp/convert.php";

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The files in the service's folder, its work area included, its index left out.
std::vector<std::string> Files(const TempFolder& folder) {
  std::vector<std::string> files;
  for (const std::string& file : folder.AllFiles()) {
    if (!file.ends_with("/.index") && file != ".index") files.push_back(file);
  }
  return files;
}

class FwServiceTest : public ::testing::TestWithParam<ServiceMode> {
 protected:
  void SetUp() override { testing_support::NoProxies(); }

  platform::HttpAnswer Post(const FwServiceProcess& service, const char* path, const std::string& body) {
    return platform::PostForm(service.ServiceUrl() + path, body, "test");
  }
  platform::HttpAnswer Delete(const FwServiceProcess& service, const char* path, const std::string& address) {
    return platform::PostForm(service.DeleteUrl() + path, "del=" + address, "test");
  }
  std::vector<uint8_t> Fetch(const std::string& address) {
    CInternet internet(size_t{1} << 24);
    internet.DownloadToBuffer(address);
    return internet.Buffer();
  }

  platform::RecordingUi ui_;
  platform::ScopedUi scope_{ui_};
  TempFolder root_;  // holds the service's folder and a file beside it
};

TEST(FormBody, FieldsAreReadFromTheRawBytes) {
  auto form = ParseFormBody("name=a%26b+c.swf&type=3gp&s=320x240&data=+/8=AQ==&x=1");
  ASSERT_TRUE(form.has_value());
  EXPECT_EQ(form->fields["name"], "a&b+c.swf");  // '+' stays a '+'
  EXPECT_EQ(form->fields["s"], "320x240");
  EXPECT_EQ(form->data, "+/8=AQ==&x=1");        // data runs to the end
  EXPECT_FALSE(ParseFormBody("name").has_value());
  EXPECT_FALSE(ParseFormBody("name=%4").has_value());
  EXPECT_FALSE(ParseFormBody("a&name=x").has_value());

  const std::pair<std::string, std::vector<uint8_t>> good[] = {
      {"", {}}, {"AQ==", {1}}, {"AQI=", {1, 2}}, {"+/8=", {0xFB, 0xFF}}, {"AAEC", {0, 1, 2}}};
  for (const auto& [text, bytes] : good) EXPECT_EQ(Base64Decode(text), bytes) << text;
  for (const char* bad : {"A", "AQ=", "A===", "AQ=A", "AQ==AQ==", "AQ I", "AQ-_", "=AAA"}) {
    EXPECT_FALSE(Base64Decode(bad).has_value()) << bad;
  }
}

// The body fed in pieces of the size given; the fields and the decoded data, or nothing.
std::optional<std::pair<FormBody, std::vector<uint8_t>>> ReadInPieces(std::string_view body, size_t piece,
                                                                       size_t maxHead = 64) {
  std::vector<uint8_t> data;
  FormStreamReader reader(maxHead, [&data](const std::vector<uint8_t>& bytes) {
    data.insert(data.end(), bytes.begin(), bytes.end());
    return true;
  });
  for (size_t at = 0; at < body.size(); at += piece) {
    if (!reader.Feed(body.substr(at, piece))) return std::nullopt;
  }
  auto form = reader.Finish();
  if (!form) return std::nullopt;
  return std::make_pair(*form, data);
}

TEST(FormBody, ReadAsItArrivesInPiecesOfAnySize) {
  const std::vector<uint8_t> file = PatternBytes(1000, 5);
  const std::string body = "name=a%26b.swf&type=3gp&data=" + Base64Encode(file);
  for (size_t piece : {size_t{1}, size_t{2}, size_t{5}, size_t{7}, size_t{64}, body.size()}) {
    auto read = ReadInPieces(body, piece);
    ASSERT_TRUE(read.has_value()) << piece;
    EXPECT_EQ(read->first.fields["name"], "a&b.swf") << piece;
    EXPECT_EQ(read->first.fields["type"], "3gp") << piece;
    EXPECT_TRUE(read->first.hasData);
    EXPECT_EQ(read->second, file) << piece;
  }
  auto bare = ReadInPieces("data=AQI=", 3);
  ASSERT_TRUE(bare.has_value());
  EXPECT_EQ(bare->second, (std::vector<uint8_t>{1, 2}));
  auto fieldsOnly = ReadInPieces("del=x", 2);
  ASSERT_TRUE(fieldsOnly.has_value());
  EXPECT_FALSE(fieldsOnly->first.hasData);

  const std::string refused[] = {
      "name=" + std::string(100, 'n') + "&data=AQ==",  // fields past the cap
      "name=a&data=AQ=A",                               // Base64 broken mid-way
      "name=a&data=AQ",                                 // ends inside a group
      "name=%4&data=AQ==",                              // a broken %XX before the data
      "a&data=AQ==",                                    // a field without "="
  };
  for (const std::string& bad : refused) {
    for (size_t piece : {size_t{1}, size_t{4}, bad.size()}) EXPECT_FALSE(ReadInPieces(bad, piece).has_value()) << bad;
  }
}

TEST_P(FwServiceTest, StoresUnderItsOwnNamesAndGivesTheBytesBack) {
  std::filesystem::create_directory(root_.Path() + "/data");
  ServiceUnderTest service(GetParam(), root_.Path() + "/data");
  ASSERT_TRUE(service.Ready());
  const std::pair<std::string, std::vector<uint8_t>> uploads[] = {
      {"plain.swf", PatternBytes(70000, 4)},
      {"../escape.3gp", {0xFB, 0xFF, 0xBF}},  // "+/+/" in Base64
      {"/etc/passwd", {1}},
      {"..\\..\\x.wmv", {1, 2}},
      {"", {}},
  };
  for (const auto& [name, bytes] : uploads) {
    platform::HttpAnswer answer = Post(*service, UPLOAD, "name=" + name + "&data=" + Base64Encode(bytes));
    ASSERT_EQ(answer.status, 200) << name;
    std::string text = Text(answer.firstRead);
    size_t comma = text.find(',');
    ASSERT_NE(comma, std::string::npos) << text;
    EXPECT_EQ(text.substr(0, comma), std::to_string(bytes.size())) << name;
    std::string address = text.substr(comma + 1);
    EXPECT_TRUE(address.starts_with(service->ServiceUrl() + "/files/")) << address;
    if (!bytes.empty()) {
      EXPECT_EQ(Fetch(address), bytes) << name;
    }
  }
  // Nothing beside the folder; inside, only names of the service's own form.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_.Path()), {}), 1);
  std::vector<std::string> files = Files(root_);
  EXPECT_EQ(files.size(), 5u);
  for (const std::string& file : files) {
    std::string name = file.substr(file.find('/') + 1);
    EXPECT_EQ(name.find('.'), 32u) << name;
  }
}

TEST_P(FwServiceTest, DeletesOnlyWhatItStored) {
  std::filesystem::create_directory(root_.Path() + "/data");
  root_.WriteText("outside.txt", "keep");
  root_.WriteText("data/precious.txt", "keep");
  root_.WriteText("data/0123456789abcdef0123456789abcdef.swf", "keep");  // a name of its form, not its file
  ServiceUnderTest service(GetParam(), root_.Path() + "/data");
  ASSERT_TRUE(service.Ready());

  platform::HttpAnswer stored = Post(*service, UPLOAD, "name=a.swf&data=AQI=");
  ASSERT_EQ(stored.status, 200);
  std::string text = Text(stored.firstRead);
  std::string address = text.substr(text.find(',') + 1);

  const std::string files = service->ServiceUrl() + "/files/";
  const std::string refused[] = {
      files + "ffffffffffffffffffffffffffffffff.swf",  // never stored
      files + "0123456789abcdef0123456789abcdef.swf",
      files + "precious.txt",
      files + "../outside.txt",
      files + "..%2Foutside.txt",
      files + "../data/precious.txt",
      "http://192.0.2.1:8080/files/" + address.substr(files.size()),  // another host's address
      address + "x",
      "",
  };
  for (const std::string& bad : refused) EXPECT_EQ(Delete(*service, UPLOAD, bad).status, 404) << bad;
  EXPECT_EQ(platform::PostForm(service->DeleteUrl() + "/other.php", "del=" + address, "test").status, 404);
  EXPECT_EQ(Fetch(address), (std::vector<uint8_t>{1, 2}));

  EXPECT_EQ(Delete(*service, UPLOAD, address).status, 200);
  EXPECT_TRUE(Fetch(address).empty());
  EXPECT_EQ(Delete(*service, UPLOAD, address).status, 404);  // only once
  EXPECT_TRUE(root_.Has("outside.txt"));
  EXPECT_TRUE(root_.Has("data/precious.txt"));
  EXPECT_TRUE(root_.Has("data/0123456789abcdef0123456789abcdef.swf"));
  EXPECT_TRUE(Fetch(files + "0123456789abcdef0123456789abcdef.swf").empty());
  EXPECT_TRUE(Fetch(files + "../outside.txt").empty());
  EXPECT_TRUE(Fetch(files + "precious.txt").empty());
}

TEST_P(FwServiceTest, RefusesBadAndOversizedRequestsAndLeavesNothingBehind) {
  std::filesystem::create_directory(root_.Path() + "/data");
  ServiceUnderTest service(GetParam(), root_.Path() + "/data", {"--max-body", "4000"});
  ASSERT_TRUE(service.Ready());
  std::string avi = "name=a.avi&type=3gp&s=320x240&data=";
  const std::pair<std::string, std::pair<const char*, int>> cases[] = {
      {"name=a.swf&data=" + std::string(4000, 'A'), {UPLOAD, 413}},
      {"name=a.swf", {UPLOAD, 400}},
      {"name=a.swf&data=AQ=A", {UPLOAD, 400}},
      {"name=a.swf&data=AQ I", {UPLOAD, 400}},
      {"name=a.avi&type=mp4&s=320x240&data=AAAA", {CONVERT, 400}},
      {"name=a.avi&type=3gp&s=320x241&data=AAAA", {CONVERT, 400}},
      {"name=a.avi&type=3gp&s=0x0&data=AAAA", {CONVERT, 400}},
      {"name=a.avi&type=3gp&s=99999x240&data=AAAA", {CONVERT, 400}},
      {"name=a.avi&type=3gp&data=AAAA", {CONVERT, 400}},
      {avi + Base64Encode(PatternBytes(2000, 1)), {CONVERT, 422}},  // not an AVI
  };
  for (const auto& [body, expected] : cases) {
    EXPECT_EQ(Post(*service, expected.first, body).status, expected.second) << body.substr(0, 50);
  }
  EXPECT_TRUE(Files(root_).empty());
}

// Frameweaver sends a portrait stage's show upright, with s turned: the service stores it
// turned and marks its track, so that it is shown upright. A show already of size s is
// converted as it is.
TEST_P(FwServiceTest, APortraitShowSentUprightIsShownUpright) {
  std::filesystem::create_directory(root_.Path() + "/data");
  ServiceUnderTest service(GetParam(), root_.Path() + "/data");
  ASSERT_TRUE(service.Ready());
  const std::pair<std::string, std::string> cases[] = {{"240x320", "320x240"}, {"320x240", "320x240"}};
  for (const auto& [aviSize, s] : cases) {
    std::string avi = root_.File("show.avi"), phone = root_.File("show.3gp");
    // Blocks of colour no turn or mirror leaves where they were.
    ASSERT_TRUE(testing_support::MakeFrameweaverAvi(avi,
                                                    "color=c=0x3060c0:s=" + aviSize +
                                                        ",drawbox=x=16:y=24:w=80:h=60:c=0xe0c020:t=fill"
                                                        ",drawbox=x=150:y=160:w=60:h=70:c=0x20a040:t=fill",
                                                    2, false));
    platform::HttpAnswer answer =
        Post(*service, CONVERT, "name=show.avi&type=3gp&s=" + s + "&data=" + Base64Encode(root_.Read("show.avi")));
    ASSERT_EQ(answer.status, 200) << aviSize;
    std::string text = Text(answer.firstRead);
    root_.Write("show.3gp", Fetch(text.substr(text.find(',') + 1)));
    testing_support::ShownFrame shown = testing_support::ShownFrameAt(phone, 1.0);
    EXPECT_EQ(std::to_string(shown.width) + "x" + std::to_string(shown.height), aviSize);
    EXPECT_GE(testing_support::Psnr(shown, testing_support::ShownFrameAt(avi, 1.0)), 30.0) << aviSize;
  }
}

TEST(FwServiceProcessTest, StopsByItselfAndRefusesATakenPort) {
  testing_support::NoProxies();
  TempFolder data;
  FwServiceProcess first(FWSERVICE, data.Path(), {"--exit-after", "8"});
  ASSERT_TRUE(first.Ready());
  std::string port = first.ServiceUrl().substr(first.ServiceUrl().rfind(':') + 1);
  FwServiceProcess second(FWSERVICE, data.Path(), {"--port", port});
  EXPECT_FALSE(second.Ready());
  EXPECT_EQ(second.WaitForExit(std::chrono::seconds(10)), 1);
  EXPECT_EQ(first.WaitForExit(std::chrono::seconds(30)), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, FwServiceTest,
                         ::testing::Values(ServiceMode::OnItsOwn, ServiceMode::FrontEnd),
                         testing_support::ServiceModeName);

}  // namespace
