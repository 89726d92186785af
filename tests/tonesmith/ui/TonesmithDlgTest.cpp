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
#include "tonesmith/ui/WavePicture.h"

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
  // Picks the tool through the settings dialog's browse button and closes it by update.
  void ChooseToolInSettings(const std::string& tool) {
    ui_.fileAnswers.push_back(platform::FileDialogResult{tool, 1});
    WhenDialogOpens([](QWidget& dialog) {
      ClickAt(dialog, Middle(440, 10, 484, 40));
      ClickAt(dialog, Middle(200, 100, 303, 130));
    });
    ClickButton(CTonesmithDlg::SETTINGS_BUTTON);
  }
  // Types the pitch into the pitch dialog and waits for its result.
  void SetPitch(int cents) {
    WhenDialogOpens([cents](QWidget& dialog) {
      auto& dlg = dynamic_cast<CSliderValueDlg&>(dialog);
      dlg.UpDown()->setFocus();
      QTest::keyClick(dlg.UpDown(), Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(dlg.UpDown(), QString::number(cents));
      ClickAt(dialog, Middle(250, 100, 353, 130));
    });
    ClickButton(CTonesmithDlg::PITCH_BUTTON);
    WaitForResult();
    ASSERT_EQ(window_->Settings().pitch, cents);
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

TEST_F(TonesmithDlgTest, AToolPathLongerThanSetupIniKeepsIsRefusedAndOneThatFitsComesBackWhole) {
  // "setup.ini" keeps 196 bytes of the path, its NUL among them.
  const std::string fits = "/" + std::string(194, 'a');
  const std::string tooLong = fits + "b";
  WriteSetup(DefaultEffectSettings(), "/opt/lame");
  const std::vector<uint8_t> before = work_.Read("setup.ini");
  OpenWindow();
  ChooseToolInSettings(tooLong);
  EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{tooLong + "\nパスが長すぎるため使えません。"});
  EXPECT_EQ(window_->Mp3ProgramPath(), "/opt/lame");
  window_.reset();
  EXPECT_EQ(work_.Read("setup.ini"), before);

  ui_.messages.clear();
  OpenWindow();
  ChooseToolInSettings(fits);
  EXPECT_TRUE(ui_.MessageTexts().empty());
  window_.reset();
  OpenWindow();
  EXPECT_EQ(window_->Mp3ProgramPath(), fits);
}

TEST_F(TonesmithDlgTest, TheToolFieldTakesNoFocusAndLooksReadOnly) {
  WriteSetup(DefaultEffectSettings(), "/opt/lame");
  OpenWindow();
  bool checked = false;
  WhenDialogOpens([&checked](QWidget& dialog) {
    auto* field = dialog.findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // Neither the dialog's first focus, nor Tab, nor a click puts a caret in it.
    EXPECT_NE(QApplication::focusWidget(), field);
    for (int i = 0; i < 4; ++i) {
      QTest::keyClick(&dialog, Qt::Key_Tab);
      EXPECT_NE(QApplication::focusWidget(), field);
    }
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() - 8, field->height() / 2));
    EXPECT_FALSE(field->hasFocus());
    QTest::keyClicks(field, "x");
    EXPECT_EQ(field->text().toStdString(), "/opt/lame");
    // Its empty right end is not the white of a field to type in.
    const QImage face = field->grab().toImage();
    EXPECT_NE(face.pixelColor(face.width() - 8, face.height() / 2), QApplication::palette().color(QPalette::Base));
    Screenshot(dialog, "tonesmith-settings-read-only");
    checked = true;
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  ClickButton(CTonesmithDlg::SETTINGS_BUTTON);
  EXPECT_TRUE(checked);
}

TEST_F(TonesmithDlgTest, LoadingRefusesWhatItCannotUseAndBringsTheRestToTheWorkingFormat) {
  OpenWindow();
  work_.Write("24.wav", RiffBuilder().Fmt(1, 44100, 24).Chunk("data", {1, 2, 3, 4, 5, 6}).Bytes());
  LoadThroughOpenDialog(work_.File("24.wav"));
  EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{"24.wav\n処理できないＷＡＶファイルです。"});
  EXPECT_EQ(window_->Source(), nullptr);
  EXPECT_EQ(window_->Result(), nullptr);

  std::vector<uint8_t> frames;
  for (int i = 0; i < 2205; ++i) {
    frames.push_back(static_cast<uint8_t>(i % 20 < 10 ? 168 : 88));
    frames.push_back(128);
  }
  // A chunk the walk does not know is noted, and the sound still loads.
  work_.Write("low.wav", RiffBuilder().Fmt(2, 22050, 8).Chunk("LIST", {1, 2}).Chunk("data", frames).Bytes());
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
  EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{"不明なタグが検出されました。 [LIST]"});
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

// Every way a load can fail: the sound, its result, the settings and both views stay as they
// were, and one message names the file and says why, where to set the tool when it is missing.
TEST_F(TonesmithDlgTest, AFailedLoadKeepsTheSoundOnScreenAndShowsOneMessageNamingTheFile) {
  const std::string unusable = "処理できないＷＡＶファイルです。";
  const std::string noTool = "エンコーダが見つかりませんでした。\nMP3リンクプログラムを環境設定で指定してください。";
  work_.Write("damaged.wav", RiffBuilder().Chunk("data", {1, 2, 3, 4}).Bytes());  // no "fmt "
  work_.Write("wide.wav", RiffBuilder().Fmt(1, 44100, 24).Chunk("data", {1, 2, 3, 4, 5, 6}).Bytes());
  work_.Write("song.mp3", {0xFF, 0xFB, 0x90, 0x00});
  const std::string failing = WriteTool("failing.sh", "exit 1\n");
  work_.WriteText("not-a-program", "");
  struct Case {
    const char* file;
    std::string tool;
    std::string message;
    std::string toolAfter;
  };
  const Case cases[] = {
      {"damaged.wav", "", "damaged.wav\n" + unusable, ""},
      {"wide.wav", "", "wide.wav\n" + unusable, ""},
      {"gone.wav", "", "gone.wav\nファイルが見つかりませんでした。", ""},
      {"gone.mp3", failing, "gone.mp3\nファイルが見つかりませんでした。", failing},
      {"song.mp3", "", "song.mp3\n" + noTool, ""},
      {"song.mp3", work_.File("no-such-tool"), "song.mp3\n" + noTool, ""},
      {"song.mp3", work_.File("not-a-program"), "song.mp3\n" + noTool, work_.File("not-a-program")},
      {"song.mp3", failing, "song.mp3\n" + unusable, failing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.tool);
    WriteSetup(DefaultEffectSettings(), c.tool);
    OpenWindow();
    LoadThroughOpenDialog(WriteSound("tone.wav", wave_fixtures::Tones({440}, 44100, 4410)));
    SetPitch(500);
    ASSERT_NE(window_->Result(), nullptr);
    const auto source = Samples16(*window_->Source());
    const auto result = Samples16(*window_->Result());
    const EffectSettings settings = window_->Settings();
    const QImage sourceView = *CWavePicture::Instance().Surface(CTonesmithDlg::SOURCE_VIEW);
    const QImage resultView = *CWavePicture::Instance().Surface(CTonesmithDlg::RESULT_VIEW);
    ui_.messages.clear();

    LoadThroughOpenDialog(work_.File(c.file));
    EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{c.message});
    ASSERT_NE(window_->Source(), nullptr);
    ASSERT_NE(window_->Result(), nullptr);
    EXPECT_EQ(Samples16(*window_->Source()), source);
    EXPECT_EQ(Samples16(*window_->Result()), result);
    EXPECT_EQ(std::memcmp(&window_->Settings(), &settings, sizeof settings), 0);
    EXPECT_EQ(*CWavePicture::Instance().Surface(CTonesmithDlg::SOURCE_VIEW), sourceView);
    EXPECT_EQ(*CWavePicture::Instance().Surface(CTonesmithDlg::RESULT_VIEW), resultView);
    EXPECT_EQ(window_->Mp3ProgramPath(), c.toolAfter);
    window_.reset();
    EXPECT_FALSE(work_.Has("tmp.wav"));
  }
}

// The MP3 tool's work files go elsewhere: a user's "tmp.wav" and "out.tmp.wav" beside the
// files survive an MP3 load and an MP3 save byte for byte, and no work file is left.
TEST_F(TonesmithDlgTest, AUsersTmpWavFilesSurviveAnMp3LoadAndSaveAndNoWorkFileIsLeft) {
  // Decodes into a copy of decoded.wav; encodes into a copy of the WAV it is given.
  const std::string decoded = WriteSound("decoded.wav", wave_fixtures::Tones({440}, 44100, 4410));
  const std::string tool = WriteTool(
      "tool.sh", "if [ \"$1\" = --decode ]; then cp '" + NativeOf(decoded) + "' \"$3\"; else cp \"$2\" \"$3\"; fi\n");
  WriteSetup(DefaultEffectSettings(), tool);
  const auto usersTmp = testing_support::PatternBytes(100, 1);
  const auto usersOutTmp = testing_support::PatternBytes(100, 2);
  work_.Write("tmp.wav", usersTmp);
  work_.Write("out.tmp.wav", usersOutTmp);
  work_.Write("song.mp3", {0xFF, 0xFB, 0x90, 0x00});
  OpenWindow();

  LoadThroughOpenDialog(work_.File("song.mp3"));
  ASSERT_NE(window_->Source(), nullptr);
  EXPECT_EQ(window_->Source()->Frames(), 4410u);
  ui_.fileAnswers.push_back(platform::FileDialogResult{work_.File("out.mp3"), 1});
  ClickButton(CTonesmithDlg::SAVE_BUTTON);
  ASSERT_NE(window_->Result(), nullptr);
  EXPECT_EQ(work_.Read("out.mp3"), window_->Result()->WavImage());  // what the tool was given
  EXPECT_TRUE(ui_.MessageTexts().empty());
  window_.reset();

  EXPECT_EQ(work_.Read("tmp.wav"), usersTmp);
  EXPECT_EQ(work_.Read("out.tmp.wav"), usersOutTmp);
  EXPECT_EQ(work_.AllFiles(), (std::vector<std::string>{"decoded.wav", "out.mp3", "out.tmp.wav", "setup.ini",
                                                          "song.mp3", "tmp.wav", "tool.sh"}));
}

// The name typed decides between WAV and MP3 when its extension names one; a name without
// one takes the kind of the chosen row. An MP3 asked for without a tool is not written as WAV.
TEST_F(TonesmithDlgTest, TheSavedKindFollowsTheTypedExtensionAndElseTheChosenRow) {
  const std::string noTool = "エンコーダが見つかりませんでした。\nMP3リンクプログラムを環境設定で指定してください。";
  // Its MP3 is a marker that "RIFF" is told apart from.
  const std::string tool = WriteTool("tool.sh", "printf ID3 > \"$3\"\n");
  struct Case {
    bool toolSet;
    const char* name;
    int row;
    const char* begins;  // nullptr: nothing is written
  };
  const Case cases[] = {
      {true, "a.wav", 1, "RIFF"}, {true, "b.MP3", 2, "ID3"},  {true, "c", 1, "ID3"},
      {true, "d", 2, "RIFF"},     {false, "e.wav", 1, "RIFF"}, {false, "f", 1, "RIFF"},
      {false, "g.mp3", 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSetup(DefaultEffectSettings(), c.toolSet ? tool : "");
    OpenWindow();
    LoadThroughOpenDialog(WriteSound("tone.wav", wave_fixtures::Tones({440}, 44100, 4410)));
    ui_.messages.clear();
    ui_.fileAnswers.push_back(platform::FileDialogResult{work_.File(c.name), c.row});
    ClickButton(CTonesmithDlg::SAVE_BUTTON);
    if (c.begins == nullptr) {
      EXPECT_FALSE(work_.Has(c.name));
      EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{std::string(c.name) + "\n" + noTool});
    } else {
      ASSERT_TRUE(work_.Has(c.name));
      const auto bytes = work_.Read(c.name);
      EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), std::strlen(c.begins))), c.begins);
      EXPECT_TRUE(ui_.MessageTexts().empty());
    }
    window_.reset();
  }
}

// An earlier out.mp3 is replaced only by a whole new one: a tool that fails halfway leaves it.
TEST_F(TonesmithDlgTest, SavingAsMp3LeavesNoWorkFileAndReplacesTheTargetOnlyWhenTheToolWorks) {
  struct Case {
    const char* tool;
    bool works;
  };
  // The working tool copies the WAV it is given ("-V2" IN OUT) to its output.
  const Case cases[] = {{"cp \"$2\" \"$3\"\n", true}, {"printf half > \"$3\"\nexit 1\n", false}};
  const auto earlier = testing_support::PatternBytes(50, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    const std::string tool = WriteTool("tool.sh", c.tool);
    WriteSetup(DefaultEffectSettings(), tool);
    work_.Write("out.mp3", earlier);
    OpenWindow();
    ASSERT_EQ(window_->Mp3ProgramPath(), tool);
    LoadThroughOpenDialog(WriteSound("tone.wav", wave_fixtures::Tones({440}, 44100, 4410)));
    ui_.messages.clear();
    ui_.fileAnswers.push_back(platform::FileDialogResult{work_.File("out.mp3"), 1});
    ClickButton(CTonesmithDlg::SAVE_BUTTON);
    ASSERT_FALSE(ui_.fileDialogs.empty());
    EXPECT_EQ(ui_.fileDialogs.back().filter, "mp3 files|*.mp3|wav files|*.wav|");
    ASSERT_NE(window_->Result(), nullptr);
    EXPECT_EQ(work_.Read("out.mp3"), c.works ? window_->Result()->WavImage() : earlier);
    EXPECT_EQ(ui_.MessageTexts(),
              c.works ? std::vector<std::string>{} : std::vector<std::string>{"CTonesmithDlg::ErrorMsg"});
    window_.reset();
    EXPECT_EQ(work_.AllFiles(), (std::vector<std::string>{"out.mp3", "setup.ini", "tone.wav", "tool.sh"}));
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
