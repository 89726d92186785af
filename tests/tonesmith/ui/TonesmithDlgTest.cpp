// Tonesmith's main window driven by mouse at its skin buttons: start-up and shut-down with
// "setup.ini", loading, the setting dialogs, saving through the MP3 tool and dropped files.

#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QSpinBox>
#include <QUrl>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "common/FileUtil.h"
#include "common/skin/SkinButtonBar.h"
#include "tests/common/WaveFixtures.h"
#include "tests/support/RunCommand.h"
#include "tests/tonesmith/ui/TonesmithWindowFixture.h"
#include "tonesmith/EffectChain.h"
#include "tonesmith/EffectSettings.h"
#include "tonesmith/ui/SliderValueDlg.h"

namespace {

using namespace std::chrono_literals;
using testing_support::NativeOf;
using wave_fixtures::RiffBuilder;
using wave_fixtures::Samples16;

class TonesmithDlgTest : public TonesmithWindowFixture {
 protected:
  // A tool script in the work folder; body is its shell text after the #! line.
  std::string WriteTool(const std::string& name, const std::string& body) {
    work_.WriteText(name, "#!/bin/sh\n" + body);
    const std::string native = NativeOf(work_.File(name));
    EXPECT_EQ(::chmod(native.c_str(), 0755), 0);
    return work_.File(name);
  }
};

TEST_F(TonesmithDlgTest, FirstStartWritesA260ByteSetupWithTheToolPathAtOffset64) {
  ASSERT_FALSE(work_.Has("setup.ini"));
  OpenWindow();
  // The settings dialog takes the tool only through its browse button.
  const std::string tool = "/opt/lame/bin/lame";
  ui_.fileAnswers.push_back(platform::FileDialogResult{tool, 1});
  WhenDialogOpens([](QWidget& dialog) {
    ClickAt(dialog, Middle(440, 10, 484, 40));
    EXPECT_EQ(dialog.findChild<QLineEdit*>()->text().toStdString(), "/opt/lame/bin/lame");
    Screenshot(dialog, "tonesmith-settings");
    ClickAt(dialog, Middle(200, 100, 303, 130));
  });
  ClickButton(CTonesmithDlg::SETTINGS_BUTTON);
  EXPECT_EQ(window_->Mp3ProgramPath(), tool);
  window_.reset();

  auto image = work_.Read("setup.ini");
  ASSERT_EQ(image.size(), 260u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data()) + 64), tool);
}

TEST_F(TonesmithDlgTest, ALongToolPathComesBackCutTo196Bytes) {
  const std::string longPath = "/" + std::string(250, 'a');
  OpenWindow();
  ui_.fileAnswers.push_back(platform::FileDialogResult{longPath, 1});
  WhenDialogOpens([](QWidget& dialog) {
    ClickAt(dialog, Middle(440, 10, 484, 40));
    ClickAt(dialog, Middle(200, 100, 303, 130));
  });
  ClickButton(CTonesmithDlg::SETTINGS_BUTTON);
  window_.reset();
  OpenWindow();
  EXPECT_EQ(window_->Mp3ProgramPath(), longPath.substr(0, 196));
}

TEST_F(TonesmithDlgTest, LoadingRefusesWhatItCannotUseAndBringsTheRestToTheWorkingFormat) {
  OpenWindow();
  work_.Write("24.wav", RiffBuilder().Fmt(1, 44100, 24).Chunk("data", {1, 2, 3, 4, 5, 6}).Bytes());
  LoadThroughOpenDialog(work_.File("24.wav"));
  EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{"処理できないＷＡＶファイルです。"});
  EXPECT_EQ(window_->Source(), nullptr);
  EXPECT_EQ(window_->Result(), nullptr);

  std::vector<uint8_t> frames;
  for (int i = 0; i < 2205; ++i) {
    frames.push_back(static_cast<uint8_t>(i % 20 < 10 ? 168 : 88));
    frames.push_back(128);
  }
  work_.Write("low.wav", RiffBuilder().Fmt(2, 22050, 8).Chunk("data", frames).Bytes());
  ui_.messages.clear();
  LoadThroughOpenDialog(work_.File("low.wav"));
  ASSERT_NE(window_->Source(), nullptr);
  const CWaveSound& source = *window_->Source();
  EXPECT_TRUE(source.Is16BitMono());
  EXPECT_EQ(source.Format().sample_rate, 44100u);
  EXPECT_EQ(source.Frames(), 4410u);
  int peak = 0;
  for (int16_t v : Samples16(source)) peak = std::max(peak, std::abs(int{v}));
  EXPECT_EQ(peak, 13107);  // 0.4 of full scale
  EXPECT_NE(window_->Result(), nullptr);
  EXPECT_TRUE(ui_.MessageTexts().empty());
}

TEST_F(TonesmithDlgTest, PitchDialogFollowsItselfTakesTheUpdateAndKeepsThePitchOnEsc) {
  OpenWindow();
  LoadThroughOpenDialog(WriteSound("tone.wav", wave_fixtures::Tones({440}, 44100, 8820)));
  ASSERT_NE(window_->Result(), nullptr);

  WhenDialogOpens([](QWidget& dialog) {
    auto* dlg = dynamic_cast<CSliderValueDlg*>(&dialog);
    ASSERT_NE(dlg, nullptr);
    // The slider's 0 .. 2400 is -1200 .. 1200 cents: its right end is the top pitch.
    dlg->Slider()->setFocus();
    QTest::keyClick(dlg->Slider(), Qt::Key_End);
    EXPECT_EQ(dlg->UpDown()->value(), 1200);
    dlg->UpDown()->setFocus();
    QTest::keyClick(dlg->UpDown(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(dlg->UpDown(), "-600");
    EXPECT_EQ(dlg->Slider()->value(), 600);
    Screenshot(dialog, "tonesmith-pitch");
    ClickAt(dialog, Middle(250, 100, 353, 130));
  });
  ClickButton(CTonesmithDlg::PITCH_BUTTON);
  WaitForResult();
  EXPECT_EQ(window_->Settings().pitch, -600);
  // Half an octave down: 440 Hz becomes 311 Hz.
  ASSERT_NE(window_->Result(), nullptr);
  const auto lowered = Samples16(*window_->Result());
  EXPECT_NEAR(wave_fixtures::ZeroCrossingFrequency(lowered, 0, lowered.size()), 311, 15);

  // Esc after moving the slider keeps the pitch, and the chain still runs once more.
  const int runs = chainRuns_;
  WhenDialogOpens([](QWidget& dialog) {
    auto& dlg = dynamic_cast<CSliderValueDlg&>(dialog);
    dlg.Slider()->setFocus();
    QTest::keyClick(dlg.Slider(), Qt::Key_End);
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  ClickButton(CTonesmithDlg::PITCH_BUTTON);
  WaitForResult();
  EXPECT_EQ(window_->Settings().pitch, -600);
  EXPECT_EQ(chainRuns_, runs + 1);
  ASSERT_NE(window_->Result(), nullptr);
  EXPECT_EQ(Samples16(*window_->Result()), lowered);

  Screenshot(*window_, "tonesmith-main");

  // A new load resets every setting, the pitch of -600 among them.
  LoadThroughOpenDialog(work_.File("tone.wav"));
  EffectSettings defaults = DefaultEffectSettings();
  EXPECT_EQ(std::memcmp(&window_->Settings(), &defaults, sizeof defaults), 0);
}

TEST_F(TonesmithDlgTest, WhileTheChainComputesTheWindowTakesCommandsAndSavesAndPlaysOnlyTheNewestResult) {
  // A chain that holds every run until the gate opens, and gives up when cancelled.
  std::atomic<bool> gate{false};
  std::atomic<int> cancelled{0};
  OpenWindow([&](const CWaveSound& source, const EffectSettings& settings, const std::atomic<bool>& cancel) {
    while (!gate && !cancel) std::this_thread::sleep_for(1ms);
    if (cancel) {
      ++cancelled;
      return std::optional<CWaveSound>{};
    }
    return StandardEffectChain()(source, settings, cancel);
  });
  ui_.fileAnswers.push_back(platform::FileDialogResult{WriteSound("tone.wav", wave_fixtures::Tones({440}, 44100, 8820)), 1});
  ClickButton(CTonesmithDlg::OPEN_BUTTON);
  ASSERT_NE(window_->Source(), nullptr);
  EXPECT_TRUE(window_->ResultPending());
  EXPECT_EQ(window_->Result(), nullptr);

  // The held run does not keep the pitch dialog from opening; closing it supersedes the run.
  WhenDialogOpens([](QWidget& dialog) {
    auto& dlg = dynamic_cast<CSliderValueDlg&>(dialog);
    dlg.UpDown()->setFocus();
    QTest::keyClick(dlg.UpDown(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(dlg.UpDown(), "700");
    ClickAt(dialog, Middle(250, 100, 353, 130));
  });
  ClickButton(CTonesmithDlg::PITCH_BUTTON);
  EXPECT_EQ(window_->Settings().pitch, 700);
  EXPECT_TRUE(QTest::qWaitFor([&] { return cancelled == 1; }, 10000));
  EXPECT_TRUE(window_->ResultPending());

  // Saving waits for the newest result, which arrives once the gate opens.
  QTimer::singleShot(200, [&gate] { gate = true; });
  ui_.fileAnswers.push_back(platform::FileDialogResult{work_.File("out.wav"), 1});
  ClickButton(CTonesmithDlg::SAVE_BUTTON);
  EXPECT_FALSE(window_->ResultPending());
  ASSERT_TRUE(work_.Has("out.wav"));
  std::optional<CWaveSound> direct = ApplyEffects(*window_->Source(), window_->Settings());
  ASSERT_TRUE(direct.has_value());
  ASSERT_NE(window_->Result(), nullptr);
  EXPECT_EQ(Samples16(*window_->Result()), Samples16(*direct));
  // sox reads the saved file back as exactly those samples.
  const auto raw = testing_support::RunCommand(
      "sox " + testing_support::ShellQuote(NativeOf(work_.File("out.wav"))) + " -t raw -e signed -b 16 -c 1 -");
  ASSERT_EQ(raw.exitCode, 0);
  const std::vector<uint8_t> expected = wave_fixtures::Le16Bytes(Samples16(*direct));
  EXPECT_EQ(std::vector<uint8_t>(raw.output.begin(), raw.output.end()), expected);
  EXPECT_EQ(cancelled, 1);

  // Playing the result waits in the same way: what starts is the result of the new length.
  gate = false;
  WhenDialogOpens([](QWidget& dialog) {
    auto& dlg = dynamic_cast<CSliderValueDlg&>(dialog);
    dlg.Slider()->setFocus();
    QTest::keyClick(dlg.Slider(), Qt::Key_End);
    ClickAt(dialog, Middle(250, 100, 353, 130));
  });
  ClickButton(CTonesmithDlg::LENGTH_BUTTON);
  ASSERT_TRUE(window_->ResultPending());
  QTimer::singleShot(200, [&gate] { gate = true; });
  ClickButton(CTonesmithDlg::PLAY_RESULT_BUTTON);
  EXPECT_TRUE(window_->IsPlaying());
  direct = ApplyEffects(*window_->Source(), window_->Settings());
  ASSERT_TRUE(direct.has_value());
  ASSERT_NE(window_->Result(), nullptr);
  EXPECT_EQ(Samples16(*window_->Result()), Samples16(*direct));
  ClickButton(CTonesmithDlg::PLAY_RESULT_BUTTON);
  EXPECT_FALSE(window_->IsPlaying());
  EXPECT_TRUE(ui_.MessageTexts().empty());
}

TEST_F(TonesmithDlgTest, AnMp3LoadWithoutAToolEndsWithNoSourceAndNoTmpWav) {
  OpenWindow();
  LoadThroughOpenDialog(WriteSound("tone.wav", wave_fixtures::Tones({440}, 44100, 4410)));
  work_.Write("song.mp3", {0xFF, 0xFB, 0x90, 0x00});
  ui_.messages.clear();
  LoadThroughOpenDialog(work_.File("song.mp3"));
  ASSERT_FALSE(ui_.messages.empty());
  EXPECT_EQ(ui_.messages[0].text, "エンコーダが見つかりませんでした。");
  EXPECT_EQ(ui_.messages[0].style, platform::MessageStyle::SystemModal);
  EXPECT_EQ(ui_.messages.back().text, "処理できないＷＡＶファイルです。");
  EXPECT_EQ(window_->Source(), nullptr);
  EXPECT_FALSE(work_.Has("tmp.wav"));
}

TEST_F(TonesmithDlgTest, SavingAsMp3LeavesNoTemporaryWavWhetherTheToolWorksOrFails) {
  struct Case {
    const char* tool;
    bool works;
  };
  // The working tool copies the WAV it is given ("-V2" IN OUT) to its output.
  const Case cases[] = {{"cp \"$2\" \"$3\"\n", true}, {"exit 1\n", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    const std::string tool = WriteTool("tool.sh", c.tool);
    WriteSetup(DefaultEffectSettings(), tool);
    OpenWindow();
    ASSERT_EQ(window_->Mp3ProgramPath(), tool);
    LoadThroughOpenDialog(WriteSound("tone.wav", wave_fixtures::Tones({440}, 44100, 4410)));
    ui_.messages.clear();
    ui_.fileAnswers.push_back(platform::FileDialogResult{work_.File("out.mp3"), 1});
    ClickButton(CTonesmithDlg::SAVE_BUTTON);
    ASSERT_FALSE(ui_.fileDialogs.empty());
    EXPECT_EQ(ui_.fileDialogs.back().filter, "mp3 files|*.mp3|wav files|*.wav|");
    EXPECT_FALSE(work_.Has("out.tmp.wav"));
    EXPECT_EQ(work_.Has("out.mp3"), c.works);
    EXPECT_EQ(ui_.MessageTexts(),
              c.works ? std::vector<std::string>{} : std::vector<std::string>{"CTonesmithDlg::ErrorMsg"});
    window_.reset();
    RemoveFile(work_.File("out.mp3"));
  }
}

TEST_F(TonesmithDlgTest, TwoDroppedFilesAreRefusedAndOneIsLoaded) {
  OpenWindow();
  const std::string wav = WriteSound("tone.wav", wave_fixtures::Tones({440}, 44100, 4410));
  auto drop = [&](const QList<QUrl>& urls) { window_->DropFiles(urls); };
  const QUrl url = QUrl::fromLocalFile(QString::fromStdString(NativeOf(wav)));
  drop({url, url});
  EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{"CTonesmithDlg::ErrorMsg"});
  EXPECT_EQ(window_->Source(), nullptr);
  drop({url});
  EXPECT_NE(window_->Source(), nullptr);
}

TEST_F(TonesmithDlgTest, HelpDoesNothingAndTheLibraryLoadsItsChosenSound) {
  OpenWindow();
  ClickButton(CTonesmithDlg::HELP_BUTTON);
  EXPECT_TRUE(ui_.MessageTexts().empty());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  ASSERT_EQ(::mkdir(NativeOf(work_.File("Library")).c_str(), 0755), 0);
  const std::string chime = WriteSound("Library/chime.wav", wave_fixtures::Tones({880}, 44100, 4410));
  WhenDialogOpens([](QWidget& dialog) {
    auto* list = dialog.findChild<QListWidget*>();
    ASSERT_EQ(list->count(), 1);
    list->setCurrentRow(0);
    Screenshot(dialog, "tonesmith-library");
    ClickAt(dialog, Middle(50, 390, 153, 420));
  });
  ClickButton(CTonesmithDlg::LIBRARY_BUTTON);
  ASSERT_NE(window_->Source(), nullptr);
  EXPECT_EQ(window_->Source()->Frames(), 4410u);
}

}  // namespace
