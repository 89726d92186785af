// A first start of Frameweaver under a real X server, as a new user meets it: the output
// settings and the wizard, a scene, an AVI read back by ffprobe, an upload whose QR code
// zbarimg reads off the screen, the demo show and quit. Every window it meets is kept as a
// screenshot as X shows it.

#include <httplib.h>

#include <QElapsedTimer>
#include <QTest>

#include "platform/http/Http.h"
#include "tests/frameweaver/ui/FrameweaverXSession.h"
#include "tests/support/QrCodeReader.h"
#include "tests/support/RunCommand.h"

namespace frameweaver_x11 {
namespace {

using testing_support::NativeOf;
using testing_support::RunCommand;
using testing_support::ShellQuote;

using FirstStartTest = FrameweaverXSession;

TEST_F(FirstStartTest, OutputSettingsWizardSceneAviUploadWithQrCodeAndQuit) {
  Start();

  XWindow settings = program_.WaitForWindow(QStringLiteral("出力設定"));
  program_.Screenshot(settings, "output-settings");
  program_.Click(settings, OUTPUT_SETTINGS_OK);
  XWindow main = program_.WaitForWindow(MAIN_TITLE);
  XWindow wizard = program_.WaitForWindow(QStringLiteral("ウィザード"));
  program_.Screenshot(wizard, "wizard");
  program_.Keys(wizard, {QStringLiteral("Escape")});
  ASSERT_TRUE(program_.WaitUntilGone(wizard));
  program_.Screenshot(main, "main-window-first-start");

  // A scene: its picture path typed into the file dialog.
  program_.Click(main, CHOOSE_PICTURE);
  program_.AnswerFileDialog("file-dialog-picture", folder_.File("Library/dawn.jpg"));
  QTest::qWait(1500);  // the preview is rebuilt
  program_.Screenshot(main, "main-window-one-scene");

  program_.Click(main, MATERIAL_LIBRARY);
  XWindow library = program_.WaitForWindow(QStringLiteral("素材ライブラリ"));
  program_.Screenshot(library, "material-library");
  program_.Keys(library, {QStringLiteral("Escape")});
  ASSERT_TRUE(program_.WaitUntilGone(library));

  program_.Click(main, ENVIRONMENT);
  XWindow environment = program_.WaitForWindow(QStringLiteral("環境設定"));
  program_.Screenshot(environment, "environment");
  program_.Keys(environment, {QStringLiteral("Escape")});
  ASSERT_TRUE(program_.WaitUntilGone(environment));

  // Output as AVI: the second row of the file types.
  program_.Click(main, OUTPUT);
  program_.AnswerFileDialog("file-dialog-output", folder_.File("movie.avi"), 1);
  program_.AnswerMessage(MESSAGE_CAPTION, "output-done");
  auto probe = RunCommand("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                          "stream=width,height,nb_read_frames -of csv=p=0 " +
                          ShellQuote(NativeOf(folder_.File("movie.avi"))));
  EXPECT_EQ(probe.exitCode, 0) << probe.output;
  EXPECT_EQ(probe.output.substr(0, 8), "800,600,") << probe.output;

  // Upload of the show as SWF (the first row), shown as a QR code that a phone reads.
  program_.Click(main, UPLOAD);
  XWindow upload = program_.WaitForWindow(QStringLiteral("アップロード"));
  program_.Screenshot(upload, "upload");
  program_.Click(upload, UPLOAD_OK);
  XWindow qr = program_.WaitForWindow(QStringLiteral("QR CODE"));
  std::string address = testing_support::ReadQrCode(program_.Screenshot(qr, "qr-code"));
  ASSERT_EQ(address.rfind(service_->ServiceUrl() + "/", 0), 0u) << address;
  CInternet phone(size_t{1} << 24);
  ASSERT_GT(phone.DownloadToBuffer(address), 0u);
  EXPECT_EQ(phone.Buffer(), folder_.Read("uploadj.swf"));
  program_.Click(qr, QR_OK);
  ASSERT_TRUE(program_.WaitUntilGone(qr));
  httplib::Client client(service_->ServiceUrl());
  int status = 0;
  QElapsedTimer waited;
  waited.start();
  while (status != 404 && waited.elapsed() < 20000) {
    QTest::qWait(200);
    auto later = client.Get(address.substr(service_->ServiceUrl().size()));
    status = later ? later->status : 0;
  }
  EXPECT_EQ(status, 404);

  // The demo show, kept as the picture of the window with a show loaded. The one scene made
  // above is not saved: the program asks, and No lets it go.
  program_.Click(main, OPEN_PROJECT);
  program_.AnswerMessage(MESSAGE_CAPTION, "unsaved-show-question", QStringLiteral("n"));
  program_.AnswerFileDialog("file-dialog-project", folder_.File("Demo/demo.fwb"));
  QTest::qWait(4000);  // the preview of the demo is built and plays a while
  program_.Screenshot(main, "main-window-demo");

  Quit(main);
  EXPECT_TRUE(folder_.Has("work.fwb"));
  EXPECT_TRUE(folder_.Has("setup.ini"));
}

}  // namespace
}  // namespace frameweaver_x11
