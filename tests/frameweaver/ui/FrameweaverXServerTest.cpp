// Frameweaver as a user runs it: the program folder assembled from this build, the real
// program started in it under an X server and driven there with the real pointer and
// keyboard (xdotool). Every window it meets is kept as a screenshot as X shows it; what it
// writes is read back by ffprobe, and the QR code of an upload to fwservice by zbarimg.
// Skipped unless the test runs on the X11 platform plugin.

#include <gtest/gtest.h>
#include <httplib.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QTest>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/http/Http.h"
#include "tests/platform/http/LoopbackServer.h"
#include "tests/support/QrCodeReader.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Xdotool.h"
#include "tests/tools/fwservice/FwServiceProcess.h"

namespace {

using testing_support::NativeOf;
using testing_support::RunCommand;
using testing_support::ShellQuote;
using testing_support::TempFolder;
using testing_support::XdotoolOutput;

struct XWindow {
  QString id;
  QString name;
};

// The middle of a skin button of the main window (its rectangle as x, y, width, height).
QPoint Middle(int x, int y, int width, int height) { return {x + width / 2, y + height / 2}; }
const QPoint CHOOSE_PICTURE = Middle(260, 376, 44, 30);
const QPoint OUTPUT = Middle(409, 650, 100, 30);
const QPoint OPEN_PROJECT = Middle(207, 650, 100, 30);
const QPoint MATERIAL_LIBRARY = Middle(308, 650, 100, 30);
const QPoint ENVIRONMENT = Middle(712, 650, 100, 30);
const QPoint UPLOAD = Middle(510, 650, 100, 30);
const QPoint QUIT = Middle(914, 650, 100, 30);
// The OK buttons of the dialogs.
const QPoint OUTPUT_SETTINGS_OK{200, 115};
const QPoint UPLOAD_OK{150, 105};
const QPoint QR_OK{200, 210};

class FrameweaverXServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::EnsureQtApplication();
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs an X server";
    testing_support::NoProxies();
    auto assembled = RunCommand(ShellQuote(ASSEMBLE_DIST) + " " + ShellQuote(BUILD_FOLDER) + " " +
                                ShellQuote(NativeOf(folder_.Path())) + " 2>&1");
    ASSERT_EQ(assembled.exitCode, 0) << assembled.output;
    ASSERT_TRUE(service_.Ready());
    folder_.WriteText("service.conf",
                      "service = " + service_.ServiceUrl() + "\ndelete = " + service_.DeleteUrl() + "\n");
    QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER));
  }

  void TearDown() override {
    if (program_.state() != QProcess::NotRunning) {
      program_.kill();
      program_.waitForFinished(10000);
    }
  }

  void Start() {
    program_.setWorkingDirectory(QString::fromStdString(NativeOf(folder_.Path())));
    program_.setProcessChannelMode(QProcess::ForwardedChannels);
    program_.start(QString::fromStdString(NativeOf(folder_.File("frameweaver"))), {});
    ASSERT_TRUE(program_.waitForStarted(10000));
  }

  // The program's windows that X shows now.
  std::vector<XWindow> Windows() {
    std::vector<XWindow> windows;
    QString ids = XdotoolOutput({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                 QString::number(program_.processId()), QStringLiteral("--name"), QStringLiteral(".+")});
    for (const QString& id : ids.split(u'\n', Qt::SkipEmptyParts)) {
      windows.push_back({id, XdotoolOutput({QStringLiteral("getwindowname"), id}).trimmed()});
    }
    return windows;
  }

  // Waits for a window that the test has not met before and that satisfies the test.
  XWindow WaitForWindow(const std::function<bool(const XWindow&)>& wanted, const char* what) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60000 && program_.state() == QProcess::Running) {
      for (const XWindow& window : Windows()) {
        if (!met_.contains(window.id) && wanted(window)) {
          met_.insert(window.id);
          QTest::qWait(700);  // mapped is not yet painted
          return window;
        }
      }
      QTest::qWait(200);
    }
    ADD_FAILURE() << "no window: " << what;
    return {};
  }
  XWindow WaitForWindow(const QString& name) {
    return WaitForWindow([&](const XWindow& window) { return window.name == name; }, name.toStdString().c_str());
  }

  bool WaitUntilGone(const XWindow& window) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60000) {
      bool shown = false;
      for (const XWindow& now : Windows()) shown = shown || now.id == window.id;
      if (!shown) return true;
      QTest::qWait(200);
    }
    return false;
  }

  // The real pointer clicks at a point of the window; keys go where the pointer is (an X
  // server without a window manager gives the focus to the window under the pointer).
  static void Click(const XWindow& window, QPoint at) {
    testing_support::RunXdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id,
                                 QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                                 QStringLiteral("1")});
  }
  static void PointAt(const XWindow& window) {
    testing_support::RunXdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id,
                                 QStringLiteral("5"), QStringLiteral("5")});
  }
  static void Keys(const XWindow& window, const QStringList& keys) {
    PointAt(window);
    testing_support::RunXdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50")} + keys);
  }
  static void Type(const XWindow& window, const std::string& text) {
    PointAt(window);
    testing_support::RunXdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                                 QString::fromStdString(text)});
  }

  // The window as X shows it, kept as an artefact.
  static QImage Screenshot(const XWindow& window, const char* name) {
    QImage shot = QGuiApplication::primaryScreen()->grabWindow(window.id.toULongLong()).toImage();
    EXPECT_FALSE(shot.isNull()) << name;
    EXPECT_TRUE(shot.save(QStringLiteral(SCREENSHOT_FOLDER "/%1.png").arg(QLatin1String(name)))) << name;
    return shot;
  }

  // A file dialog: the path typed into its name field, optionally a later row of its type
  // list, then Enter.
  void AnswerFileDialog(const char* screenshot, const std::string& path, int typeRow = 0) {
    XWindow dialog = WaitForWindow([](const XWindow& w) { return w.name == "Open" || w.name == "Save As"; },
                                   "file dialog");
    Type(dialog, NativeOf(path));
    if (typeRow > 0) {
      QStringList keys{QStringLiteral("Tab")};
      for (int i = 0; i < typeRow; ++i) keys << QStringLiteral("Down");
      Keys(dialog, keys);
    }
    Screenshot(dialog, screenshot);
    Keys(dialog, {QStringLiteral("Return")});
    EXPECT_TRUE(WaitUntilGone(dialog)) << screenshot;
  }

  // A message box of the program (its caption is the program's name): kept, then closed.
  void AnswerMessage(const char* screenshot) {
    XWindow box = WaitForWindow(QStringLiteral("Frameweaver"));
    Screenshot(box, screenshot);
    Keys(box, {QStringLiteral("Return")});
    EXPECT_TRUE(WaitUntilGone(box)) << screenshot;
  }

  TempFolder folder_;
  TempFolder serviceData_;
  testing_support::FwServiceProcess service_{FWSERVICE, serviceData_.Path()};
  QProcess program_;
  std::set<QString> met_;
};

TEST_F(FrameweaverXServerTest, FirstStartAddSceneOutputAviUploadWithQrCodeAndQuit) {
  Start();

  // A first start in a fresh program folder: the output settings, then the window and the
  // wizard.
  XWindow settings = WaitForWindow(QStringLiteral("出力設定"));
  Screenshot(settings, "output-settings");
  Click(settings, OUTPUT_SETTINGS_OK);
  XWindow main = WaitForWindow(QStringLiteral("Frameweaver 800 X 600"));
  XWindow wizard = WaitForWindow(QStringLiteral("ウィザード"));
  Screenshot(wizard, "wizard");
  Keys(wizard, {QStringLiteral("Escape")});
  ASSERT_TRUE(WaitUntilGone(wizard));
  Screenshot(main, "main-window-first-start");

  // A scene: its picture path typed into the file dialog.
  Click(main, CHOOSE_PICTURE);
  AnswerFileDialog("file-dialog-picture", folder_.File("Library/dawn.jpg"));
  QTest::qWait(1500);  // the preview is rebuilt
  Screenshot(main, "main-window-one-scene");

  Click(main, MATERIAL_LIBRARY);
  XWindow library = WaitForWindow([](const XWindow&) { return true; }, "material library");
  Screenshot(library, "material-library");
  Keys(library, {QStringLiteral("Escape")});
  ASSERT_TRUE(WaitUntilGone(library));

  Click(main, ENVIRONMENT);
  XWindow environment = WaitForWindow([](const XWindow&) { return true; }, "environment settings");
  Screenshot(environment, "environment");
  Keys(environment, {QStringLiteral("Escape")});
  ASSERT_TRUE(WaitUntilGone(environment));

  // Output as AVI: the second row of the file types.
  Click(main, OUTPUT);
  AnswerFileDialog("file-dialog-output", folder_.File("movie.avi"), 1);
  AnswerMessage("output-done");
  auto probe = RunCommand("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                          "stream=width,height,nb_read_frames -of csv=p=0 " +
                          ShellQuote(NativeOf(folder_.File("movie.avi"))));
  EXPECT_EQ(probe.exitCode, 0) << probe.output;
  EXPECT_EQ(probe.output.substr(0, 8), "800,600,") << probe.output;

  // Upload of the show as SWF (the first row), shown as a QR code that a phone reads.
  Click(main, UPLOAD);
  XWindow upload = WaitForWindow(QStringLiteral("アップロード"));
  Screenshot(upload, "upload");
  Click(upload, UPLOAD_OK);
  XWindow qr = WaitForWindow(QStringLiteral("QR CODE"));
  std::string address = testing_support::ReadQrCode(Screenshot(qr, "qr-code"));
  ASSERT_EQ(address.rfind(service_.ServiceUrl() + "/", 0), 0u) << address;
  CInternet phone(size_t{1} << 24);
  ASSERT_GT(phone.DownloadToBuffer(address), 0u);
  EXPECT_EQ(phone.Buffer(), folder_.Read("uploadj.swf"));
  Click(qr, QR_OK);
  ASSERT_TRUE(WaitUntilGone(qr));
  httplib::Client client(service_.ServiceUrl());
  int status = 0;
  QElapsedTimer waited;
  waited.start();
  while (status != 404 && waited.elapsed() < 20000) {
    QTest::qWait(200);
    auto later = client.Get(address.substr(service_.ServiceUrl().size()));
    status = later ? later->status : 0;
  }
  EXPECT_EQ(status, 404);

  // The demo show, kept as the picture of the window with a show loaded.
  Click(main, OPEN_PROJECT);
  AnswerFileDialog("file-dialog-project", folder_.File("Demo/demo.fwb"));
  QTest::qWait(4000);  // the preview of the demo is built and plays a while
  Screenshot(main, "main-window-demo");

  Click(main, QUIT);
  ASSERT_TRUE(program_.waitForFinished(30000));
  EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program_.exitCode(), 0);
  EXPECT_TRUE(folder_.Has("work.fwb"));
  EXPECT_TRUE(folder_.Has("setup.ini"));
}

}  // namespace
