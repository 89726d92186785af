// The server steps end to end against fwservice started by the test on loopback: files come
// back byte for byte and are deleted afterwards, and real AVIs are converted to 3GP and 3G2
// that ffprobe reads.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <thread>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/Base64.h"
#include "common/FixedText.h"
#include "frameweaver/output/OutputJob.h"
#include "frameweaver/server/ServerSteps.h"
#include "platform/http/Http.h"
#include "platform/image/ImageCodec.h"
#include "platform/text/Cp932.h"
#include "platform/ui/RecordingUi.h"
#include "tests/platform/http/LoopbackServer.h"
#include "tests/platform/media/MediaTestTools.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"
#include "tests/tools/fwservice/FwServiceProcess.h"

namespace {

using testing_support::FwServiceProcess;
using testing_support::PatternBytes;
using testing_support::Probe;
using testing_support::TempFolder;

// Files stored in fwservice's folder (its work area and index left out).
std::vector<std::string> Stored(const TempFolder& data) {
  std::vector<std::string> names;
  for (const std::string& name : data.AllFiles()) {
    // Work files are left out by prefix, the index only by its exact name.
    if (!name.starts_with(".work") && name != ".index") names.push_back(name);
  }
  return names;
}

class ServiceLoopback : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests can take a service that
  // answers for granted. The addresses are asked for only after Ready().
  void SetUp() override {
    testing_support::NoProxies();
    ASSERT_TRUE(service_.Ready());
    settings_ = {service_.ServiceUrl(), service_.DeleteUrl(), {}};
  }

  // The order of these members matters: service_ is started with data_'s path, so data_ must be
  // built first, and in reverse order the service is gone before its folder is.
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

  // Returning from here is what closing the dialog would be, and the step then goes on to delete
  // the upload. So the folder's contents and the download have to be taken inside this call.
  void ShowQrDialog(const std::string& shownAddress, uint32_t shownSize) override {
    address = shownAddress;
    size = shownSize;
    storedWhileOpen = Stored(data_);
    CInternet phone(size_t{1} << 26);
    phone.DownloadToBuffer(address);
    fetched = phone.Buffer();
  }
  // Counted, not flagged, so that a second notice for the same job would show.
  void PostOutputDone() override { ++outputDone; }

 private:
  // Only a reference: the folder has to outlive the window, as the fixture's data_ does.
  const TempFolder& data_;
};

TEST_F(ServiceLoopback, UploadComesBackByteForByteAndIsDeletedAfterTheDialog) {
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);
  // Every byte value, so that the Base64 text carries '+', '/' and '=' padding.
  std::vector<uint8_t> file = PatternBytes(300001, 5);
  // The first 256 bytes become 0 to 255. The length does the rest: 300001 is 3 * 100000 + 1, and
  // one byte left over makes the Base64 text end in two '='.
  for (int i = 0; i < 256; ++i) file[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  work_.Write("uploadj.swf", file);

  FetchingWindow window(data_);
  ASSERT_TRUE(RunServerStep(ServerStep::Upload, {work_.File("uploadj.swf"), "", 240, 320, 1}, settings_, window));
  EXPECT_EQ(window.size, file.size());
  EXPECT_TRUE(window.address.starts_with(service_.ServiceUrl() + "/files/")) << window.address;
  EXPECT_TRUE(window.address.ends_with(".swf")) << window.address;
  // One file here and none after the step: together they show that the deletion waits for the
  // dialog to close.
  ASSERT_EQ(window.storedWhileOpen.size(), 1u);
  // Compared inside EXPECT_TRUE so that a failure prints the size, not the contents of 300001
  // bytes.
  EXPECT_TRUE(window.fetched == file) << window.fetched.size() << " bytes fetched";
  EXPECT_TRUE(Stored(data_).empty());  // deleted once the dialog closed
  EXPECT_TRUE(work_.Has("uploadj.swf"));
  EXPECT_TRUE(ui.messages.empty());
}

// One server conversion: the stage as the project has it, before any turning, and what the
// resulting file should be called and declare as its major brand.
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
    // Portrait swaps the sides: a stage of 240 x 320 gives 320 x 240, while the landscape 400 x
    // 240 stays as it is. The AVI is made at this size and the converted video must keep it.
    int width = c.portrait ? c.stageHeight : c.stageWidth;
    int height = c.portrait ? c.stageWidth : c.stageHeight;
    // Made anew in each round, because a successful step removes the AVI it was given.
    std::string avi = work_.File("movie.avi");
    ASSERT_TRUE(testing_support::MakeFrameweaverAvi(
        avi, "testsrc=s=" + std::to_string(width) + "x" + std::to_string(height), 2));
    // A new window for each conversion, so that outputDone counts this one alone.
    FetchingWindow window(data_);
    ASSERT_TRUE(RunServerStep(c.step, {avi, avi, c.stageWidth, c.stageHeight, c.portrait}, settings_, window));
    // The result is looked for beside the AVI, under the same name with the new extension.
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

// A conversion request sent straight to the service; its status.
long PostConversion(const FwServiceProcess& service, const std::vector<uint8_t>& avi) {
  // Goes round RunServerStep, which reports only success or failure, so that the tests can tell a
  // refusal (422) from a failed conversion (500). It blocks until the service has answered.
  return platform::PostForm(service.ServiceUrl() + "/Cadenza/Convert/avi23gp/convert.php",
                            "name=a.avi&type=3gp&s=320x240&data=" + Base64Encode(avi), "test")
      .status;
}

TEST_F(ServiceLoopback, ConversionsAreBoundedAndLeaveNothingWhenRefused) {
  std::string avi = work_.File("movie.avi");
  ASSERT_TRUE(testing_support::MakeFrameweaverAvi(avi, "testsrc=s=320x240", 1, false));
  // Kept in memory because movie.avi is overwritten by the long video further down; both the
  // altered copy and the capped run start from these bytes.
  const std::vector<uint8_t> real = work_.Read("movie.avi");

  // The video stream's header made to claim 100000 frames per second (scale 1).
  std::vector<uint8_t> absurd = real;
  auto strh = std::search(absurd.begin(), absurd.end(), std::begin("strh"), std::end("strh") - 1);
  ASSERT_NE(strh, absurd.end());
  // Past the chunk's name and size (4 + 4 bytes), then 20 bytes into the stream header, where the
  // scale stands with the rate right behind it.
  const size_t scale = static_cast<size_t>(strh - absurd.begin()) + 8 + 20;
  // Little-endian: A0 86 01 00 is 0x000186A0, which is 100000. Rate divided by scale is the frame
  // rate, so 100000 / 1.
  const uint8_t fields[8] = {1, 0, 0, 0, 0xA0, 0x86, 0x01, 0x00};  // scale 1, rate 100000
  std::copy(std::begin(fields), std::end(fields), absurd.begin() + static_cast<std::ptrdiff_t>(scale));
  EXPECT_EQ(PostConversion(service_, absurd), 422);

  // An output past the cap fails the conversion, and nothing of it stays.
  TempFolder cappedData;
  // A second service with a folder of its own: the option is given at start, and the first
  // service's files cannot blur the check of what is left. The video is the unaltered one, so the
  // cap of 4096 is what it fails on.
  FwServiceProcess capped(FWSERVICE, cappedData.Path(), {"--max-convert-output", "4096"});
  ASSERT_TRUE(capped.Ready());
  EXPECT_EQ(PostConversion(capped, real), 500);
  // AllFiles() instead of Stored(): the work area and the index count here too.
  EXPECT_TRUE(cappedData.AllFiles().empty());

  // A long video (far longer than any machine converts in the limit) meets the time limit;
  // uploads and downloads go on while it converts.
  ASSERT_TRUE(testing_support::MakeFrameweaverAvi(avi, "testsrc=s=32x32", 600, false));
  TempFolder hurriedData;
  FwServiceProcess hurried(FWSERVICE, hurriedData.Path(), {"--convert-timeout", "3"});
  ASSERT_TRUE(hurried.Ready());
  // On a thread of its own, since the request blocks until the conversion ends. The future of
  // std::async waits in its destructor, and it is declared after the service and its folder, so
  // even when an ASSERT leaves early both are still there until the request is over.
  auto converting = std::async(std::launch::async, [&] { return PostConversion(hurried, work_.Read("movie.avi")); });
  // Under way once reelpress writes its WMV in the service's work folder (a part file until
  // it is whole).
  auto reelpressWrites = [&] {
    // With an error code, a work folder that does not exist yet gives an empty loop instead of an
    // exception, and WaitUntil simply asks again.
    std::error_code error;
    std::string work = testing_support::NativeOf(hurriedData.Path()) + "/.work";
    for (const auto& entry : std::filesystem::directory_iterator(work, error)) {
      if (entry.path().extension() == ".part" || entry.path().extension() == ".wmv") return true;
    }
    return false;
  };
  // Without this wait the upload could be over before the conversion began and would say nothing
  // about the two running side by side.
  ASSERT_TRUE(testing_support::WaitUntil(reelpressWrites, std::chrono::seconds(30)));
  const std::vector<uint8_t> file = PatternBytes(100000, 6);
  platform::HttpAnswer stored = platform::PostForm(hurried.ServiceUrl() + "/work/get_file.php",
                                                   "name=a.swf&data=" + Base64Encode(file), "test");
  ASSERT_EQ(stored.status, 200);
  std::string answer(stored.firstRead.begin(), stored.firstRead.end());
  CInternet phone(size_t{1} << 20);
  // The address is what follows the first comma of the answer.
  phone.DownloadToBuffer(answer.substr(answer.find(',') + 1));
  EXPECT_EQ(phone.Buffer(), file);
  // A wait of zero only asks for the state. Still running after an upload and a download means
  // that neither had to queue behind the conversion.
  EXPECT_EQ(converting.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "the conversion ended first";
  // Blocks until the limit of 3 seconds ends the conversion, which is answered with the same
  // status as an output past the cap.
  EXPECT_EQ(converting.get(), 500);
  // The stored name is the last part of the address, so the one file left is the upload and
  // nothing of the conversion.
  EXPECT_EQ(Stored(hurriedData), std::vector<std::string>{answer.substr(answer.rfind('/') + 1)});
  EXPECT_TRUE(hurriedData.AllFiles().size() == 2u) << "only the upload and the index";
}

TEST_F(ServiceLoopback, ConvertedUploadIsShownAndFetchedLikeAnyFile) {
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);
  std::string avi = work_.File("uploadj.avi");
  ASSERT_TRUE(testing_support::MakeFrameweaverAvi(avi, "testsrc=s=320x240", 1));
  FetchingWindow window(data_);
  ASSERT_TRUE(RunServerStep(ServerStep::Upload3gp, {avi, avi, 320, 240, 0}, settings_, window));
  ASSERT_FALSE(window.fetched.empty());
  // The size shown in the dialog is that of the converted file, which is what the phone receives,
  // not that of the AVI.
  EXPECT_EQ(window.fetched.size(), window.size);
  // Saved under another name than uploadj.3gp, so that the check below still tells whether the
  // step left a converted file behind.
  work_.Write("fetched.3gp", window.fetched);
  EXPECT_EQ(Probe(work_.File("fetched.3gp"), "stream=codec_name", "v:0")["codec_name"], "mpeg4");
  EXPECT_FALSE(work_.Has("uploadj.avi"));
  EXPECT_FALSE(work_.Has("uploadj.3gp"));
  EXPECT_TRUE(Stored(data_).empty());
}

// The output job as the main window starts it; its messages kept for the window's thread.
class JobOwner final : public OutputJobOwner {
 public:
  // The lock covers the writes of both calls; the test reads the two fields after RunOutputJob has
  // returned.
  void PostMessage(uint32_t message) override {
    std::lock_guard lock(mutex_);
    messages.push_back(message);
  }
  void SetServerPath(const std::string& path) override {
    std::lock_guard lock(mutex_);
    serverPath = path;
  }
  std::vector<uint32_t> messages;
  std::string serverPath;

 private:
  std::mutex mutex_;
};

TEST_F(ServiceLoopback, OutputJobsHandOverToTheServerSteps) {
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);
  TempFolder program, pictures;
  auto project = std::make_unique<ProjectData>();
  for (int i = 0; i < 2; ++i) {
    // One plain colour per picture. The shift halves each channel: 0x3060C0 for the first,
    // 0x183060 for the second.
    std::vector<uint32_t> pixels(64 * 48, 0x3060C0u >> i);
    pictures.Write("p" + std::to_string(i) + ".jpg", platform::EncodeJpeg(pixels, 64, 48, 90).value());
    // The old count is the new scene's index, and the same expression raises the count.
    SceneData& scene = project->Scene(project->scene_count++);
    // Defaults go in first, so that the picture and the duration set below are not overwritten.
    SetSceneDefaults(scene);
    SetFixedText(scene.image_file, pictures.File("p" + std::to_string(i) + ".jpg"));
    scene.duration_ms = 1000;
  }
  FrameweaverSettings settings = DefaultFrameweaverSettings();  // server conversion on, no MP3 tool
  // The cases rest on this default: each expects a hand-over to the server, not a finished file.
  ASSERT_EQ(settings.server_convert, 1);
  std::atomic<bool> busy{false}, cancel{false};

  // The first and third cases differ only in DONE and the output name: the same format is handed
  // over for saving after UM_OUTPUT_DONE and for showing after UM_UPLOAD.
  struct Case {
    int32_t width, height, portrait;
    int32_t kind;
    uint32_t done;          // the command that started the job
    uint32_t serverMessage; // what the job hands over
    const char* output;
  };
  const Case cases[] = {
      {240, 320, 1, OUTPUT_3GP, UM_OUTPUT_DONE, UM_SERVER_3GP_SAVE, "show.3gp"},
      {320, 240, 0, OUTPUT_3G2, UM_OUTPUT_DONE, UM_SERVER_3G2_SAVE, "show.3g2"},
      {240, 320, 1, OUTPUT_3GP, UM_UPLOAD, UM_SERVER_3GP_UPLOAD, "uploadj.3gp"},
  };
  for (const Case& c : cases) {
    project->stage_width = c.width;
    project->stage_height = c.height;
    project->portrait = c.portrait;
    project->server_convertible = 1;
    // A fresh owner for each job, so that exactly one message is expected below.
    JobOwner owner;
    OutputJobEnvironment environment;
    environment.programFolder = program.Path();
    environment.settings = &settings;
    environment.busy = &busy;
    environment.cancel = &cancel;
    environment.owner = &owner;
    std::string output = work_.File(c.output);
    ASSERT_EQ(RunOutputJob(*project, OutputJobParam{output, c.kind, c.done}, environment), 1);
    // The job itself stops at the AVI: it leaves the path in serverPath and posts this one
    // message. The test then plays the main window, turning the message into a step and running
    // it.
    ASSERT_EQ(owner.messages, std::vector<uint32_t>{c.serverMessage});
    auto step = ServerStepOfMessage(owner.messages[0]);
    ASSERT_TRUE(step.has_value());

    FetchingWindow window(data_);
    ServerStepJob job{owner.serverPath, owner.serverPath, c.width, c.height, c.portrait};
    ASSERT_TRUE(RunServerStep(*step, job, settings_, window)) << c.output;
    // The AVI was made by the job but is removed by the server step, once it has been converted.
    EXPECT_FALSE(std::filesystem::exists(owner.serverPath)) << "the AVI stays: " << c.output;
    std::string result = output;
    if (c.done == UM_UPLOAD) {
      // Shown, not saved: the phone fetches it while the dialog is open.
      ASSERT_FALSE(window.fetched.empty());
      work_.Write("fetched.3gp", window.fetched);
      result = work_.File("fetched.3gp");
      // In the upload case the output name is only a name: no converted file may appear in the
      // folder.
      EXPECT_FALSE(work_.Has(c.output));
    } else {
      EXPECT_EQ(window.outputDone, 1);
      ASSERT_TRUE(work_.Has(c.output));
    }
    auto video = Probe(result, "stream=codec_name,width,height", "v:0");
    EXPECT_EQ(video["codec_name"], "mpeg4") << c.output;
    // Portrait stages are rendered turned and converted at the turned size.
    EXPECT_EQ(video["width"], std::to_string(c.portrait ? c.height : c.width)) << c.output;
    EXPECT_EQ(video["height"], std::to_string(c.portrait ? c.width : c.height)) << c.output;
    EXPECT_TRUE(Stored(data_).empty()) << c.output;
  }
  EXPECT_TRUE(ui.messages.empty()) << ui.messages.size() << " messages";
}

TEST_F(ServiceLoopback, CliUploadPrintsTheAddressAndCleansUp) {
  work_.WriteText("service.conf", "service = " + service_.ServiceUrl() + "\ndelete = " + service_.DeleteUrl() + "\n");
  work_.Write("show.3gp", PatternBytes(4321, 3));
  // The folder's path is in code page 932, while the shell command is UTF-8, so it is converted
  // before it is quoted. The command changes into the folder because service.conf and the file to
  // upload are there.
  std::string folder = testing_support::ShellQuote(platform::Cp932ToUtf8(work_.Path()).value());
  auto run = testing_support::RunCommand("cd " + folder + " && " + FRAMEWEAVER_CLI +
                                         " upload show.3gp --no-wait 2>/dev/null");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.output.find(service_.ServiceUrl() + "/files/"), std::string::npos) << run.output;
  // The line breaks on both sides pin down the whole line: 14321 would not match.
  EXPECT_NE(run.output.find("\n4321 byte\n"), std::string::npos) << run.output;
  // With --no-wait too, the file is deleted from the service before the command ends.
  EXPECT_TRUE(Stored(data_).empty());

  // A service that takes the connection and never answers is given up after read_timeout.
  testing_support::SilentListener silent;
  work_.WriteText("service.conf", "service = " + silent.Base() + "\ndelete = " + silent.Base() + "\nread_timeout = 1\n");
  // Standard error is merged in here, unlike above, because the message of a failed run is looked
  // for in the output.
  auto hanging = testing_support::RunCommand("cd " + folder + " && " + FRAMEWEAVER_CLI + " upload show.3gp 2>&1");
  EXPECT_EQ(hanging.exitCode, 1);
  // The expected text goes from code page 932 to UTF-8, the encoding the command prints in.
  EXPECT_NE(hanging.output.find(platform::Cp932ToUtf8(
                "通信に失敗しました。サーバー変換を行っている場合は、[環境設定]のオプションをオフにしてください。").value()),
            std::string::npos) << hanging.output;

  // An AVI is not for phones, as in the upload dialog.
  work_.Write("show.avi", PatternBytes(10, 3));
  auto refused = testing_support::RunCommand("cd " + folder + " && " + FRAMEWEAVER_CLI + " upload show.avi 2>&1");
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.output.find(platform::Cp932ToUtf8("このフォーマットのファイルは携帯に転送できません。").value()),
            std::string::npos);
}

}  // namespace
