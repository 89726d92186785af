// Tonesmith under a real X server, driven with the real pointer and keyboard (xdotool). In
// this program: a library sound is loaded, its pitch changed and the result saved; the main
// window and the range dialog are kept as screenshots as X shows them. The real program, as a
// user runs it under a window manager with its own file dialogs and message boxes: the kind
// of a typed name, failed loads, and a quit request while a dialog is open. Skipped unless the
// test runs on the X11 platform plugin.

#include <QDir>
#include <QGuiApplication>
#include <QListWidget>
#include <QLocalSocket>
#include <QScreen>
#include <QStandardPaths>

#include <filesystem>

#include "common/ProgramInstance.h"
#include "tests/common/WaveFixtures.h"
#include "tests/support/RunCommand.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XProgram.h"
#include "tests/support/Xdotool.h"
#include "tests/tonesmith/ui/TonesmithWindowFixture.h"
#include "tonesmith/ui/SliderValueDlg.h"

namespace {

using testing_support::NativeOf;
using testing_support::XWindow;

class TonesmithXServerTest : public TonesmithWindowFixture {
 protected:
  static void Xdotool(const QStringList& arguments) { testing_support::RunXdotool(arguments); }
  static void ClickWithPointer(QWidget& window, QPoint point, int clicks = 1) {
    const QPoint global = window.mapToGlobal(point);
    Xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
    Xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(clicks),
             QStringLiteral("1")});
  }
  static void SaveScreenshot(QWidget& window, const char* name) {
    QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER));
    QPixmap shot = window.screen()->grabWindow(window.winId());
    EXPECT_TRUE(shot.save(QStringLiteral(SCREENSHOT_FOLDER "/") + QString::fromLatin1(name)));
  }
};

TEST_F(TonesmithXServerTest, LoadALibrarySoundChangeItsPitchAndSaveIt) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs an X server";
  std::filesystem::copy(LIBRARY_FOLDER, NativeOf(work_.File("Library")));
  OpenWindow();
  window_->move(0, 0);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  window_->activateWindow();

  WhenDialogOpens([](QWidget& dialog) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* list = dialog.findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    const auto chime = list->findItems(QStringLiteral("chime.wav"), Qt::MatchExactly);
    ASSERT_EQ(chime.size(), 1);
    const QRect line = list->visualItemRect(chime[0]);
    ClickWithPointer(*list->viewport(), line.center(), 2);
  });
  ClickWithPointer(*window_, BUTTON_MIDDLES[CTonesmithDlg::LIBRARY_BUTTON]);
  ASSERT_NE(window_->Source(), nullptr);
  EXPECT_EQ(window_->Source()->Frames(), 66150u);  // 1.5 s

  WhenDialogOpens([](QWidget& dialog) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto& pitch = dynamic_cast<CSliderValueDlg&>(dialog);
    // Focus on the slider, then two pages up (a page is a tenth of the range by default).
    ClickWithPointer(dialog, pitch.Slider()->geometry().center());
    pitch.Slider()->setPageStep(100);
    Xdotool({QStringLiteral("key"), QStringLiteral("Page_Up"), QStringLiteral("Page_Up")});
    ClickWithPointer(dialog, Middle(250, 100, 353, 130));
  });
  ClickWithPointer(*window_, BUTTON_MIDDLES[CTonesmithDlg::PITCH_BUTTON]);
  const int32_t pitch = window_->Settings().pitch;
  EXPECT_NE(pitch, 0);

  WhenDialogOpens([](QWidget& dialog) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // A drag over the middle of the view: the range shows in green.
    auto moveTo = [&dialog](int x) {
      const QPoint global = dialog.mapToGlobal(QPoint(x, 60));
      Xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
    };
    moveTo(110);
    Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    moveTo(250);
    Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    SaveScreenshot(dialog, "tonesmith-range.png");
    Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
  });
  ClickWithPointer(*window_, BUTTON_MIDDLES[CTonesmithDlg::RANGE_BUTTON]);
  EXPECT_GT(window_->Settings().range_end, window_->Settings().range_start);
  ASSERT_NE(window_->Result(), nullptr);
  EXPECT_GT(window_->Result()->Frames(), 0u);

  ui_.fileAnswers.push_back(platform::FileDialogResult{work_.File("chime-shifted.wav"), 1});
  ClickWithPointer(*window_, BUTTON_MIDDLES[CTonesmithDlg::SAVE_BUTTON]);
  ASSERT_TRUE(work_.Has("chime-shifted.wav"));
  SaveScreenshot(*window_, "tonesmith-main.png");
  EXPECT_TRUE(ui_.MessageTexts().empty());

  // sox reads the saved result at 44100 Hz with as many samples as the window holds.
  const std::string path = NativeOf(work_.File("chime-shifted.wav"));
  EXPECT_EQ(std::system(("sox --i -r '" + path + "' | grep -qx 44100").c_str()), 0);
  const std::string samples = std::to_string(window_->Result()->Frames());
  EXPECT_EQ(std::system(("sox --i -s '" + path + "' | grep -qx " + samples).c_str()), 0);
}

// The real program, started in a ready program folder of the test's (the program and its
// skin, as dist/ has them) that holds a tone and the settings of an earlier run.
class TonesmithProgramXTest : public TonesmithWindowFixture {
 protected:
  void SetUp() override {
    TonesmithWindowFixture::SetUp();
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs an X server";
    testing_support::EnsureWindowManager();
    if (HasFatalFailure()) return;
    std::filesystem::copy(SKIN_FOLDER, NativeOf(work_.File("skin")), std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(TONESMITH_PROGRAM, NativeOf(work_.File("tonesmith")));
    work_.Write("tone.wav", wave_fixtures::RiffBuilder().Fmt(1, 44100, 16)
                                  .Chunk("data", wave_fixtures::Le16Bytes(wave_fixtures::Tones({440}, 44100, 22050)))
                                  .Bytes());
  }

  // Starts the program with this MP3 tool in its settings, its socket in the test's folder
  // (apart from the user's own Tonesmith), and waits for its window.
  void Start(const std::string& tool, const QStringList& arguments = {}) {
    std::vector<uint8_t> setup(260, 0);
    std::copy(tool.begin(), tool.end(), setup.begin() + 64);
    work_.Write("setup.ini", setup);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), QString::fromStdString(NativeOf(work_.Path())));
    program_.Start(work_.File("tonesmith"), arguments, work_.Path(), environment);
    main_ = program_.WaitForWindow(QStringLiteral("Tonesmith"));
  }

  // The load command through the real open dialog.
  void Load(const std::string& name, const char* screenshot) {
    program_.Click(main_, BUTTON_MIDDLES[CTonesmithDlg::OPEN_BUTTON]);
    program_.AnswerFileDialog(screenshot, work_.File(name));
  }

  // The two waveform views as X shows them, the main window kept as a screenshot.
  QImage Views(const char* screenshot) {
    QTest::qWait(1000);  // the result is computed and drawn
    return program_.Screenshot(main_, screenshot).copy(30, 30, 400, 250);
  }

  // The program's windows named "Tonesmith": its main window and its message boxes.
  int TonesmithWindows() {
    QTest::qWait(700);  // a box opened right after another is mapped
    int count = 0;
    for (const XWindow& window : program_.Windows()) count += window.name == QStringLiteral("Tonesmith");
    return count;
  }

  static std::string Probe(const std::string& path) {
    return testing_support::RunCommand("ffprobe -v error -show_entries stream=codec_name -of default=nw=1 " +
                                       testing_support::ShellQuote(NativeOf(path)))
        .output;
  }

  testing_support::XProgram program_{QStringLiteral(SCREENSHOT_FOLDER "/tonesmith-x11")};
  XWindow main_;
};

// A damaged WAV, and an MP3 with no tool set: each gives one message box, after which the
// sound is on screen as it was and the next command works.
TEST_F(TonesmithProgramXTest, AFailedLoadKeepsTheSoundOnScreenAndShowsOneMessage) {
  work_.Write("damaged.wav", wave_fixtures::RiffBuilder().Chunk("data", {1, 2, 3, 4}).Bytes());
  work_.Write("song.mp3", {0xFF, 0xFB, 0x90, 0x00});
  Start("");
  Load("tone.wav", "open-tone");
  const QImage loaded = Views("loaded");

  const struct {
    const char* file;
    const char* name;
  } failures[] = {{"damaged.wav", "damaged-wav"}, {"song.mp3", "mp3-without-tool"}};
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.file);
    Load(failure.file, (std::string("open-") + failure.name).c_str());
    program_.AnswerMessage(QStringLiteral("Tonesmith"), (std::string("message-") + failure.name).c_str());
    EXPECT_EQ(TonesmithWindows(), 1) << "a second message";
    EXPECT_EQ(Views((std::string("after-") + failure.name).c_str()), loaded);
  }
  program_.Click(main_, BUTTON_MIDDLES[CTonesmithDlg::EXIT_BUTTON]);
  EXPECT_TRUE(program_.WaitForExit());
}

// With an MP3 tool set the save dialog shows the MP3 row; a name typed with ".wav" is saved as
// WAV all the same, and one typed without an extension as MP3.
TEST_F(TonesmithProgramXTest, WithAnMp3ToolSetANameTypedWithWavIsSavedAsWav) {
  const QString lame = QStandardPaths::findExecutable(QStringLiteral("lame"));
  if (lame.isEmpty()) GTEST_SKIP() << "lame is not installed";
  Start(lame.toStdString());
  Load("tone.wav", "open-for-save");
  program_.Click(main_, BUTTON_MIDDLES[CTonesmithDlg::SAVE_BUTTON]);
  program_.AnswerFileDialog("save-typed-wav", work_.File("x.wav"));
  program_.Click(main_, BUTTON_MIDDLES[CTonesmithDlg::SAVE_BUTTON]);
  program_.AnswerFileDialog("save-typed-no-extension", work_.File("y"));
  EXPECT_EQ(TonesmithWindows(), 1) << "a message";
  program_.Click(main_, BUTTON_MIDDLES[CTonesmithDlg::EXIT_BUTTON]);
  ASSERT_TRUE(program_.WaitForExit());

  ASSERT_TRUE(work_.Has("x.wav"));
  const auto wav = work_.Read("x.wav");
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(Probe(work_.File("x.wav")), "codec_name=pcm_s16le\n");
  EXPECT_EQ(Probe(work_.File("y.mp3")), "codec_name=mp3\n");
}

// A sound named on the command line (as the desktop's "open with" passes it) is loaded as if
// it had been opened: the views show what the open dialog then shows for the same file.
TEST_F(TonesmithProgramXTest, ASoundNamedOnTheCommandLineIsLoaded) {
  Start("", {QString::fromStdString(NativeOf(work_.File("tone.wav")))});
  const QImage started = Views("command-line-sound");
  Load("tone.wav", "open-same-sound");
  EXPECT_EQ(started, Views("same-sound-opened"));
  program_.Click(main_, BUTTON_MIDDLES[CTonesmithDlg::EXIT_BUTTON]);
  EXPECT_TRUE(program_.WaitForExit());
}

// Frameweaver restarting Tonesmith while its pitch dialog is open: the dialog and the program
// close, and the settings are written.
TEST_F(TonesmithProgramXTest, AQuitRequestClosesAnOpenDialogAndTheProgram) {
  Start("");
  work_.Write("setup.ini", {});
  program_.Click(main_, BUTTON_MIDDLES[CTonesmithDlg::PITCH_BUTTON]);
  program_.Screenshot(program_.WaitForWindow(QStringLiteral("音の高さ設定")), "pitch-dialog-before-quit");

  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(NativeOf(work_.File(TonesmithInstanceName()))));
  ASSERT_TRUE(socket.waitForConnected(10000));
  socket.write(TONESMITH_QUIT_REQUEST);
  socket.waitForBytesWritten(10000);
  ASSERT_TRUE(program_.WaitForExit());
  EXPECT_EQ(program_.Process().exitCode(), 0);
  EXPECT_EQ(work_.Read("setup.ini").size(), 260u);
}

}  // namespace
