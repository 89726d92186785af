// The main window driven offscreen as a person drives it: the skin buttons clicked at their
// rectangles, text typed into the fields, the file and colour dialogs answered from a script.
// What the window writes is read back by ffprobe; what it uploads to fwservice on loopback is
// read back from its QR code by zbarimg.

#include <gtest/gtest.h>
#include <httplib.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTextBrowser>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QLocalSocket>
#include <QDir>
#include <QtTest>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>

#include "common/FileUtil.h"
#include "common/FixedText.h"
#include "common/ProgramInstance.h"
#include "common/skin/SkinStatic.h"
#include "frameweaver/project/ProjectFiles.h"
#include "frameweaver/project/SceneData.h"
#include "frameweaver/project/ShowSaveState.h"
#include "frameweaver/ui/FrameweaverDlg.h"
#include "frameweaver/ui/MainWindowLayout.h"
#include "frameweaver/ui/OutputSettingsDialog.h"
#include "frameweaver/ui/SwfPlayerWidget.h"
#include "frameweaver/ui/WizardDialog.h"
#include "platform/image/ImageCodec.h"
#include "platform/http/Http.h"
#include "platform/qt/HelpViewer.h"
#include "platform/qt/QtText.h"
#include "platform/ui/ForwardingUi.h"
#include "platform/ui/RecordingUi.h"
#include "tests/platform/http/LoopbackServer.h"
#include "tests/frameweaver/ui/ProgramFolder.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/QrCodeReader.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/RunCommand.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/fwservice/FwServiceProcess.h"

namespace {

using testing_support::RunCommand;
using testing_support::ShellQuote;
using testing_support::TempFolder;
using testing_support::WaitFor;

bool Has(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Passes everything on to the recording Ui; while held, the output job waits at its first
// frame title, so that what a test does during the job surely falls inside it.
class JobGate final : public platform::ForwardingUi {
 public:
  using ForwardingUi::ForwardingUi;
  void SetTitle(const std::string& title) override {
    ForwardingUi::SetTitle(title);
    if (title.rfind("画像変換中", 0) != 0) return;
    std::unique_lock lock(mutex_);
    released_.wait(lock, [&] { return !held_; });
  }
  void Hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
  }
  void Release() {
    std::lock_guard lock(mutex_);
    held_ = false;
    released_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool held_ = false;
};

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::EnsureQtApplication();
    frameweaver_test::AddWindowData(folder_, DIST_DATA);
  }

  // A folder the program has run in before: its settings and an empty work project, so no
  // dialog opens at the start.
  void UsedBefore() {
    frameweaver_test::WriteUsedBeforeSettings(folder_);
    if (!folder_.Has("work.fwb")) {
      ASSERT_TRUE(SaveLocalProject(folder_.File("work.fwb"), ProjectData{}));
    }
  }

  void Open() {
    UsedBefore();
    window_ = std::make_unique<CFrameweaverDlg>(ProgramFolders{folder_.Path(), folder_.Path(), folder_.Path()});
    window_->show();
  }

  // A picture of the stage's colours, written as a JPEG of the folder.
  std::string Picture(const std::string& name, uint32_t colour, int32_t width = 160, int32_t height = 120) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width * height), colour);
    auto jpeg = platform::EncodeJpeg(pixels, width, height, 90);
    EXPECT_TRUE(jpeg.has_value());
    folder_.Write(name, *jpeg);
    return folder_.File(name);
  }

  void Click(int32_t command) { PressSkinButton(*window_, MAIN_BUTTONS.at(size_t(command)).control); }

  QLineEdit* Field(int32_t id) { return window_->findChild<QLineEdit*>(QStringLiteral("c%1").arg(id)); }
  QListWidget* List() { return window_->findChild<QListWidget*>(QStringLiteral("c1001")); }

  void AddScenes(int count) {
    for (int i = 0; i < count; ++i) {
      ui_.fileAnswers.push_back(platform::FileDialogResult{Picture("p" + std::to_string(i) + ".jpg", 0x00204080u * (i + 1)), 1});
      Click(CMD_CHOOSE_PICTURE);
      List()->setCurrentRow(window_->Project().scene_count);  // the end marker again
    }
  }

  // Presses the skin button hosted by a control of the window or of one of its dialogs.
  static void PressSkinButton(QWidget& window, int32_t control) {
    auto* host = window.findChild<CSkinStatic*>(QStringLiteral("c%1").arg(control));
    ASSERT_NE(host, nullptr);
    QTest::mousePress(host, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(host, Qt::LeftButton, {}, QPoint(10, 10));
  }

  void WriteServiceConf(const std::string& text) { folder_.WriteText("service.conf", text); }

  void Close() {
    window_->done(0);
    window_.reset();
  }

  TempFolder folder_;
  // A job still held when a test ends would keep the window from closing.
  void TearDown() override { gate_.Release(); }

  platform::RecordingUi ui_;
  JobGate gate_{ui_};
  platform::ScopedUi scope_{gate_};
  std::unique_ptr<CFrameweaverDlg> window_;
};

TEST_F(MainWindowTest, FirstStartAsksForTheOutputSettingsBeforeTheWindowThenOpensTheWizard) {
  // Each modal window is noted and closed: the output settings with OK on 240 x 320.
  std::vector<std::string> opened;
  bool windowShownFirst = false;
  QWidget* answered = nullptr;
  QTimer answer;
  answer.setInterval(50);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || (window_ && modal == window_.get()) || modal == answered) return;
    answered = modal;  // it closes 100 ms after its button
    opened.push_back(dynamic_cast<COutputSettingsDialog*>(modal) ? "settings"
                     : dynamic_cast<CWizardDialog*>(modal)      ? "wizard"
                                                                : "other");
    if (auto* settings = dynamic_cast<COutputSettingsDialog*>(modal)) {
      windowShownFirst = window_ != nullptr;
      auto* stage = settings->findChild<QComboBox*>(QStringLiteral("stageSize"));
      if (stage) stage->setCurrentIndex(stage->findText(QStringLiteral("240×320"), Qt::MatchContains));
      const QPoint okButton{200, 115};
      if (QWidget* button = settings->childAt(okButton)) {
        QTest::mousePress(button, Qt::LeftButton, {}, button->mapFrom(settings, okButton));
        QTest::mouseRelease(button, Qt::LeftButton, {}, button->mapFrom(settings, okButton));
      }
    } else {
      modal->close();
    }
  });
  answer.start();
  window_ = std::make_unique<CFrameweaverDlg>(ProgramFolders{folder_.Path(), folder_.Path(), folder_.Path()});
  window_->show();
  ASSERT_TRUE(WaitFor([&] { return opened.size() >= 2; }, 10000));
  EXPECT_FALSE(windowShownFirst);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened, (std::vector<std::string>{"settings", "wizard"}));
  EXPECT_EQ(ui_.titles.back(), "Frameweaver 240 X 320");
  EXPECT_EQ(List()->count(), 1);  // the end marker
  Close();
  EXPECT_TRUE(folder_.Has("work.fwb"));
  EXPECT_TRUE(folder_.Has("setup.ini"));
}

TEST_F(MainWindowTest, PreviewIsScaledDownIntoItsFrameAndNeverUp) {
  struct Case {
    int32_t width, height;
    QRect expected;
  };
  for (const Case& c : {Case{1920, 1080, QRect(565, 5 + 41, 432, 243)}, Case{240, 320, QRect(565 + 96, 5 + 2, 240, 320)}}) {
    ProjectData project;
    project.stage_width = c.width;
    project.stage_height = c.height;
    ASSERT_TRUE(SaveLocalProject(folder_.File("work.fwb"), project));
    Open();
    EXPECT_EQ(window_->Player().geometry(), c.expected) << c.width << "x" << c.height;
    EXPECT_EQ(ui_.titles.back(), "Frameweaver " + std::to_string(c.width) + " X " + std::to_string(c.height));
    window_.reset();
  }
}

TEST_F(MainWindowTest, PicturesChosenByTheButtonBecomeScenesInTheList) {
  Open();
  AddScenes(3);
  EXPECT_EQ(window_->Project().scene_count, 3);
  ASSERT_EQ(List()->count(), 4);
  EXPECT_NE(List()->item(0)->text(), List()->item(3)->text());
  EXPECT_EQ(window_->Project().Scene(2).image_file, folder_.File("p2.jpg"));
}

TEST_F(MainWindowTest, TypedCaptionShowsInThePreviewFrameOfItsScene) {
  Open();
  AddScenes(1);
  List()->setCurrentRow(0);
  ASSERT_TRUE(WaitFor([&] { return !window_->PreviewPending(); }));
  SwfPlayerWidget& player = window_->Player();
  const int32_t still = player.TotalFrames() - 1;  // the scene's last frame: its picture, no transition
  player.GotoFrame(still);
  QImage before = player.grab().toImage();

  QTest::keyClicks(Field(1019), "HELLO");
  EXPECT_STREQ(window_->Project().Scene(0).text, "HELLO");
  ASSERT_TRUE(WaitFor([&] { return !window_->PreviewPending(); }));
  player.GotoFrame(still);
  QImage after = player.grab().toImage();

  // The caption (red by default, at 0, 0 of the stage) is the only change, in the stage's
  // top-left corner.
  ASSERT_EQ(before.size(), after.size());
  int changed = 0, red = 0, outside = 0;
  for (int y = 0; y < after.height(); ++y) {
    for (int x = 0; x < after.width(); ++x) {
      QColor was = before.pixelColor(x, y), is = after.pixelColor(x, y);
      if (was == is) continue;
      ++changed;
      if (is.red() > 150 && is.green() < 100 && is.blue() < 100) ++red;
      if (x >= after.width() / 2 || y >= after.height() / 4) ++outside;
    }
  }
  EXPECT_GT(changed, 20);
  EXPECT_GT(red, 10);
  EXPECT_EQ(outside, 0);
}

TEST_F(MainWindowTest, DroppedFilesOfTheWrongKindOrSeveralAreRefused) {
  Open();
  folder_.WriteText("notes.txt", "x");
  window_->DropFiles({folder_.File("notes.txt")});
  window_->DropFiles({Picture("a.jpg", 0xFF), Picture("b.jpg", 0xFF00)});
  EXPECT_EQ(ui_.MessageTexts(), (std::vector<std::string>{"ファイルの種類が違います。", "CFrameweaverDlg::ErrorMsg"}));
  EXPECT_EQ(window_->Project().scene_count, 0);
  window_->DropFiles({Picture("c.jpg", 0xFF)});
  EXPECT_EQ(window_->Project().scene_count, 1);
}

// Photos of the kinds phones and the web give, in the material library: each is offered, and
// the one chosen becomes a scene once converted to JPEG after the question naming its kind.
TEST_F(MainWindowTest, PhotoKindsFromTheMaterialLibraryBecomeJpegScenes) {
  TempFolder made;
  testing_support::WritePhotoKinds(made, testing_support::UprightPhoto(96, 64), 96, 64);
  for (const char* kind : {"heic", "avif", "webp"}) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(made.File(std::string("photo.") + kind), bytes));
    folder_.Write(std::string("Library/photo.") + kind, bytes);
  }
  Open();
  struct Case {
    const char* name;
    const char* question;
  };
  const Case cases[] = {{"photo.heic", "HEICファイルをJPGファイルに変換しますか？"},
                        {"photo.avif", "AVIFファイルをJPGファイルに変換しますか？"},
                        {"photo.webp", "WebPファイルをJPGファイルに変換しますか？"}};
  int32_t scenes = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string converted = folder_.File(std::string(c.name) + ".jpg");
    ui_.questionAnswers.push_back(true);
    ui_.fileAnswers.push_back(platform::FileDialogResult{converted, 1});
    QStringList offered;
    // The library is modal: it is answered from the event loop it runs.
    QTimer::singleShot(0, [&] {
      auto* library = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(library, nullptr);
      auto* list = library->findChild<QListWidget*>(QStringLiteral("library"));
      for (int i = 0; i < list->count(); ++i) offered << list->item(i)->text();
      auto found = list->findItems(QString::fromLatin1(c.name), Qt::MatchExactly);
      ASSERT_EQ(found.size(), 1);
      list->setCurrentItem(found.front());
      emit list->itemDoubleClicked(found.front());
    });
    Click(CMD_MATERIAL_LIBRARY);
    for (const char* kind : {"photo.avif", "photo.heic", "photo.webp"}) EXPECT_TRUE(offered.contains(kind)) << kind;
    EXPECT_EQ(ui_.questions.back(), c.question);
    ASSERT_EQ(window_->Project().scene_count, ++scenes);
    EXPECT_EQ(window_->Project().Scene(scenes - 1).image_file, converted);
    auto probe = RunCommand("ffprobe -v error -show_entries stream=codec_name,width,height -of csv=p=0 " +
                            ShellQuote(converted));
    EXPECT_EQ(probe.output, "mjpeg,96,64\n");
    List()->setCurrentRow(window_->Project().scene_count);  // the end marker again
  }
}

TEST_F(MainWindowTest, CancellingTheSoundDialogRemovesTheSceneSound) {
  Open();
  AddScenes(1);
  List()->setCurrentRow(0);
  folder_.Write("s.mp3", {0xFF, 0xFB, 0x90, 0x00});
  ui_.fileAnswers.push_back(platform::FileDialogResult{folder_.File("s.mp3"), 1});
  Click(CMD_CHOOSE_SOUND);
  EXPECT_EQ(std::string(window_->Project().Scene(0).sound_file), folder_.File("s.mp3"));
  ui_.fileAnswers.push_back(std::nullopt);
  Click(CMD_CHOOSE_SOUND);
  EXPECT_EQ(std::string(window_->Project().Scene(0).sound_file), "");
}

TEST_F(MainWindowTest, CancelledFileDialogsOnTheEndMarkerAddNoScene) {
  Open();
  for (int32_t command : {CMD_CHOOSE_PICTURE, CMD_CHOOSE_SOUND}) {
    ui_.fileAnswers.push_back(std::nullopt);
    Click(command);
    EXPECT_EQ(window_->Project().scene_count, 0) << command;
    EXPECT_EQ(List()->count(), 1) << command;
  }
}

TEST_F(MainWindowTest, OpeningAnotherShowAsksBeforeUnsavedScenesAreDropped) {
  ProjectData other;
  other.scene_count = 1;
  SetSceneDefaults(other.Scene(0));
  ASSERT_TRUE(SaveLocalProject(folder_.File("other.fwb"), other));
  Open();
  AddScenes(2);
  auto openOther = [&](std::optional<platform::Answer> answer) {
    if (answer) ui_.yesNoCancelAnswers.push_back(*answer);
    ui_.fileAnswers.push_back(platform::FileDialogResult{folder_.File("other.fwb"), 1});
    size_t asked = ui_.questions.size();
    Click(CMD_OPEN_PROJECT);
    return ui_.questions.size() - asked;
  };

  // Cancel keeps the show, and no file dialog opens.
  EXPECT_EQ(openOther(platform::Answer::Cancel), 1u);
  EXPECT_EQ(ui_.questions.back(), UNSAVED_SHOW_QUESTION);
  EXPECT_EQ(window_->Project().scene_count, 2);
  ui_.fileAnswers.clear();

  // Yes saves the show under the name chosen, then opens the other one.
  ui_.fileAnswers.push_back(platform::FileDialogResult{folder_.File("mine.fwb"), 1});
  EXPECT_EQ(openOther(platform::Answer::Yes), 1u);
  ProjectData saved;
  ASSERT_TRUE(LoadLocalProject(folder_.File("mine.fwb"), saved));
  EXPECT_EQ(saved.scene_count, 2);
  EXPECT_EQ(window_->Project().scene_count, 1);

  // A show as it was opened has nothing to lose; once edited it asks again, and No drops it.
  EXPECT_EQ(openOther(std::nullopt), 0u);
  AddScenes(1);
  EXPECT_EQ(openOther(platform::Answer::No), 1u);
  EXPECT_EQ(window_->Project().scene_count, 1);
}

TEST_F(MainWindowTest, ColourDialogStartsAtTheCaptionColourAndCancelKeepsIt) {
  Open();
  AddScenes(1);
  List()->setCurrentRow(0);
  ui_.colourAnswers = {0x00FF8000u, std::nullopt};
  Click(CMD_CAPTION_COLOUR);
  Click(CMD_CAPTION_COLOUR);
  EXPECT_EQ(ui_.colourStarts, (std::vector<uint32_t>{255u, 0x00FF8000u}));  // red, the new scene's colour
  EXPECT_EQ(window_->Project().Scene(0).text_color, 0x00FF8000u);
}

TEST_F(MainWindowTest, WizardTellsAPicturesProblemOnce) {
  folder_.WriteText("fake.jpg", "not a picture");
  ProjectData show;
  show.scene_count = 1;
  SetSceneDefaults(show.Scene(0));
  SetFixedText(show.Scene(0).image_file, folder_.File("fake.jpg"));
  ASSERT_TRUE(SaveLocalProject(folder_.File("work.fwb"), show));
  Open();
  ASSERT_TRUE(WaitFor([&] { return !window_->PreviewPending(); }));
  size_t before = ui_.messages.size();

  // Three effect changes in the wizard, each refreshing the window and its preview.
  int clicks = 0;
  QTimer driver;
  driver.setInterval(50);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    auto* wizard = dynamic_cast<CWizardDialog*>(QApplication::activeModalWidget());
    if (wizard == nullptr || window_->PreviewPending()) return;
    auto* strip = wizard->findChild<QWidget*>(QStringLiteral("thumbnails"));
    if (clicks == 3) {
      wizard->close();
      return;
    }
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(60, 180));  // the bottom cell of column 0
    ++clicks;
  });
  driver.start();
  Click(CMD_WIZARD);
  ASSERT_TRUE(WaitFor([&] { return !window_->PreviewPending(); }));
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(window_->Project().Scene(0).effect, 12);  // 9 stepped on three times

  size_t problems = 0;
  for (size_t i = before; i < ui_.messages.size(); ++i) {
    if (ui_.messages[i].text.find("fake.jpg") != std::string::npos) ++problems;
  }
  EXPECT_EQ(problems, 1u);
}

// Help opens in the program's own window when the desktop has no browser for it; a page that
// is not there is named.
TEST_F(MainWindowTest, HelpWithoutABrowserOpensInTheProgramsOwnWindow) {
  Open();
  std::string page = folder_.File("help/index.htm");
  Click(CMD_HELP);  // no help folder
  EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{platform::HELP_NOT_FOUND_MESSAGE + page});

  folder_.WriteText("help/index.htm", "<html><head><title>Help</title></head><body>How to make a show</body></html>");
  // A desktop whose opener finds no browser for the page.
  folder_.WriteText("bin/xdg-open", "#!/bin/sh\nexit 3\n");
  RunCommand("chmod +x " + ShellQuote(testing_support::NativeOf(folder_.File("bin/xdg-open"))));
  QByteArray path = qgetenv("PATH");
  qputenv("PATH", QByteArray::fromStdString(testing_support::NativeOf(folder_.File("bin"))));
  Click(CMD_HELP);
  qputenv("PATH", path);
  QTextBrowser* viewer = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (viewer = window_->findChild<QTextBrowser*>()) != nullptr && viewer->isVisible(); }, 10000));
  EXPECT_TRUE(viewer->toPlainText().contains(QStringLiteral("How to make a show")));
  EXPECT_TRUE(viewer->isWindow());
  EXPECT_EQ(ui_.messages.size(), 1u);
}

TEST_F(MainWindowTest, FieldsAndListLinesShowTheirValuesWhole) {
  ProjectData show;
  show.scene_count = 1;
  SceneData& scene = show.Scene(0);
  SetSceneDefaults(scene);
  scene.effect = 1;
  scene.effect_ms = 30000;
  scene.duration_ms = 30000;
  scene.text_x = -200;
  scene.text_y = 999;
  SetFixedText(scene.name, "長い名前のシーン");
  ASSERT_TRUE(SaveLocalProject(folder_.File("work.fwb"), show));
  Open();
  List()->setCurrentRow(0);
  for (int32_t id : {1020, 1029}) {
    // Where the field draws its text: inside its frame, less the text margins and the two
    // pixels a line edit keeps on each side.
    QLineEdit* field = Field(id);
    QStyleOptionFrame frame;
    frame.initFrom(field);
    frame.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, field);
    QRect text = field->style()->subElementRect(QStyle::SE_LineEditContents, &frame, field)
                     .marginsRemoved(field->textMargins())
                     .adjusted(2, 0, -2, 0);
    EXPECT_LE(field->fontMetrics().horizontalAdvance(field->text()), text.width())
        << id << " " << field->text().toStdString();
  }
  EXPECT_EQ(List()->horizontalScrollBar()->maximum(), 0);
  EXPECT_NE(List()->item(0)->text().indexOf(platform::ToQString("(左から右へ覆いかぶさる 30000ﾐﾘ秒)")), -1);
}

// The keys do what their buttons do, with the buttons' guards: Delete takes a scene from the
// list (in a field it deletes text), Ctrl+Z undoes it, Ctrl+N is refused while a job runs and
// Ctrl+Enter then asks the job to stop, as the output button does.
TEST_F(MainWindowTest, KeysDoWhatTheirButtonsDo) {
  Open();
  AddScenes(2);
  // Keys reach the window's shortcuts only while it is the active window.
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  List()->setCurrentRow(0);
  QTest::keyClick(Field(1013), Qt::Key_Delete);
  EXPECT_EQ(window_->Project().scene_count, 2);
  List()->setFocus();
  QTest::keyClick(List(), Qt::Key_Delete);
  EXPECT_EQ(window_->Project().scene_count, 1);
  QTest::keyClick(List(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(window_->Project().scene_count, 2);

  ui_.fileAnswers.push_back(platform::FileDialogResult{folder_.File("movie.avi"), 2});
  gate_.Hold();
  QTest::keyClick(List(), Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(WaitFor([&] { return window_->Busy(); }, 5000));
  QTest::keyClick(List(), Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(ui_.MessageTexts().back(), "変換中です。");
  QTest::keyClick(List(), Qt::Key_Return, Qt::ControlModifier);
  gate_.Release();
  EXPECT_TRUE(WaitFor([&] { return Has(ui_.MessageTexts(), "出力を中断しました。"); }, 60000));
}

// Tab goes through the controls as they lie, every skin button among them, and Space on a
// skin button runs its command.
TEST_F(MainWindowTest, TabReachesEverySkinButtonInReadingOrderAndSpacePressesIt) {
  Open();
  List()->setFocus();
  std::vector<QWidget*> reached;
  for (QWidget* at = List(); reached.size() < 100;) {
    at = at->nextInFocusChain();
    while (!(at->focusPolicy() & Qt::TabFocus) || !at->isVisible()) at = at->nextInFocusChain();
    if (at == List()) break;
    reached.push_back(at);
  }
  std::vector<int32_t> buttons;
  QPoint last(-1, -1);
  for (QWidget* widget : reached) {
    auto* host = dynamic_cast<CSkinStatic*>(widget);
    if (host == nullptr) continue;
    buttons.push_back(host->UserValue());
    QPoint at = host->pos();
    EXPECT_TRUE(at.y() > last.y() || at.x() > last.x()) << host->UserValue();  // down a line, or on along it
    last = at;
  }
  std::sort(buttons.begin(), buttons.end());
  std::vector<int32_t> all(MAIN_BUTTONS.size());
  std::iota(all.begin(), all.end(), 0);
  EXPECT_EQ(buttons, all);

  auto* addScene = window_->findChild<CSkinStatic*>(QStringLiteral("c1009"));
  ASSERT_NE(addScene, nullptr);
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  addScene->setFocus(Qt::TabFocusReason);
  QTest::keyClick(addScene, Qt::Key_Space);
  ASSERT_TRUE(WaitFor([&] { return window_->Project().scene_count == 1; }, 5000));
}

TEST_F(MainWindowTest, AviOutputIsReadByFfprobeAndEditsDuringTheJobAreRefused) {
  Open();
  AddScenes(2);
  ui_.fileAnswers.push_back(platform::FileDialogResult{folder_.File("movie.avi"), 2});
  gate_.Hold();
  Click(CMD_OUTPUT);
  ASSERT_TRUE(WaitFor([&] { return window_->Busy(); }, 5000));
  Click(CMD_DELETE_SCENE);
  window_->done(0);  // closing waits for nobody: it is refused while the job runs
  EXPECT_TRUE(window_->isVisible());
  gate_.Release();
  ASSERT_TRUE(WaitFor([&] { return Has(ui_.MessageTexts(), "出力が完了しました。"); }, 120000));
  std::vector<std::string> messages = ui_.MessageTexts();
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "変換中です。"), 2);
  EXPECT_EQ(window_->Project().scene_count, 2);
  auto probe = RunCommand("ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=width,height,nb_read_frames -of csv=p=0 " +
                          ShellQuote(testing_support::NativeOf(folder_.File("movie.avi"))));
  EXPECT_EQ(probe.exitCode, 0) << probe.output;
  EXPECT_EQ(probe.output.substr(0, 8), "800,600,");
  EXPECT_EQ(ui_.titles.back(), "Frameweaver 800 X 600");
  // The progress: work begun, the two scenes rendered in turn, the end.
  std::vector<std::pair<int, int>> progress = ui_.progress;
  ASSERT_GE(progress.size(), 4u);
  EXPECT_EQ(progress.front(), std::make_pair(0, 0));
  EXPECT_NE(std::find(progress.begin(), progress.end(), std::make_pair(1, 2)), progress.end());
  EXPECT_EQ(progress.back(), std::make_pair(0, -1));
}

TEST_F(MainWindowTest, OutputPressedAgainDuringTheJobCancelsIt) {
  Open();
  AddScenes(3);
  ui_.fileAnswers.push_back(platform::FileDialogResult{folder_.File("movie.avi"), 2});
  gate_.Hold();
  Click(CMD_OUTPUT);
  ASSERT_TRUE(WaitFor([&] { return window_->Busy(); }, 5000));
  Click(CMD_OUTPUT);
  gate_.Release();
  ASSERT_TRUE(WaitFor([&] { return !window_->Busy(); }, 120000));
  ASSERT_TRUE(WaitFor([&] { return Has(ui_.MessageTexts(), "出力を中断しました。"); }, 5000));
  EXPECT_FALSE(folder_.Has("movie.avi"));
}

// Fields edited, a caption typed and a scene deletion tried while an AVI is written: the
// file has the frames of the project as it stood when the output started.
TEST_F(MainWindowTest, EditsDuringTheJobLeaveItsOutputAsTheProjectStoodAtItsStart) {
  Open();
  AddScenes(2);
  const ProjectData unedited = window_->Project();
  ui_.fileAnswers.push_back(platform::FileDialogResult{folder_.File("edited.avi"), 2});
  gate_.Hold();
  Click(CMD_OUTPUT);
  ASSERT_TRUE(WaitFor([&] { return window_->Busy(); }, 5000));
  List()->setCurrentRow(0);
  QTest::keyClicks(Field(1019), "EDITED");
  Field(1022)->selectAll();
  QTest::keyClicks(Field(1022), "2500");
  window_->findChild<QComboBox*>(QStringLiteral("c1018"))->setCurrentIndex(5);
  Click(CMD_DELETE_SCENE);
  EXPECT_TRUE(window_->Busy());
  EXPECT_STREQ(window_->Project().Scene(0).text, "EDITED");
  EXPECT_EQ(window_->Project().Scene(0).duration_ms, 2500);
  gate_.Release();
  ASSERT_TRUE(WaitFor([&] { return Has(ui_.MessageTexts(), "出力が完了しました。"); }, 120000));
  Close();

  // The same output of the unedited project, from a window that never saw the edits.
  ASSERT_TRUE(SaveLocalProject(folder_.File("work.fwb"), unedited));
  ui_.messages.clear();
  Open();
  ui_.fileAnswers.push_back(platform::FileDialogResult{folder_.File("unedited.avi"), 2});
  Click(CMD_OUTPUT);
  ASSERT_TRUE(WaitFor([&] { return Has(ui_.MessageTexts(), "出力が完了しました。"); }, 120000));

  auto frames = [&](const std::string& name) {
    auto md5 = RunCommand("ffmpeg -v error -i " + ShellQuote(testing_support::NativeOf(folder_.File(name))) +
                          " -map 0:v -f framemd5 - | grep -v '^#'");
    EXPECT_EQ(md5.exitCode, 0) << md5.output;
    return md5.output;
  };
  std::string edited = frames("edited.avi");
  EXPECT_GT(std::count(edited.begin(), edited.end(), '\n'), 12);
  EXPECT_EQ(edited, frames("unedited.avi"));
}

// Answers each modal dialog of the given object name once, as it opens.
class ModalAnswerer {
 public:
  using Answer = std::function<void(QWidget&)>;
  ModalAnswerer(std::map<QString, Answer> answers) : answers_(std::move(answers)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || modal == answered_) return;
      auto found = answers_.find(modal->objectName());
      if (found == answers_.end()) return;
      answered_ = modal;
      found->second(*modal);
    });
    timer_.start(30);
  }

 private:
  std::map<QString, Answer> answers_;
  QWidget* answered_ = nullptr;
  QTimer timer_;
};

TEST_F(MainWindowTest, UploadShowsTheQrCodeOfTheFileAndClosingItDeletesTheServerCopy) {
  testing_support::NoProxies();
  TempFolder data;
  testing_support::FwServiceProcess service(FWSERVICE, data.Path());
  ASSERT_TRUE(service.Ready());
  WriteServiceConf("service = " + service.ServiceUrl() + "\ndelete = " + service.DeleteUrl() + "\n");
  Open();
  AddScenes(1);

  std::string decoded;
  std::vector<uint8_t> fetched;
  ModalAnswerer answers({
      {QStringLiteral("UploadDialog"), [](QWidget& dialog) { PressSkinButton(dialog, 1035); }},  // the first row, swf
      {QStringLiteral("QrDialog"),
       [&](QWidget& dialog) {
         decoded = testing_support::ReadQrCode(dialog.grab().toImage());
         CInternet phone(size_t{1} << 24);
         phone.DownloadToBuffer(decoded);
         fetched = phone.Buffer();
         PressSkinButton(dialog, 1038);
       }},
  });
  Click(CMD_UPLOAD);
  ASSERT_TRUE(WaitFor([&] { return !decoded.empty() && !window_->ServerStepRunning() && !window_->Busy(); }, 60000));
  EXPECT_TRUE(ui_.MessageTexts().empty()) << ui_.MessageTexts().front();
  EXPECT_EQ(decoded.rfind(service.ServiceUrl(), 0), 0u) << decoded;
  std::vector<uint8_t> uploaded = folder_.Read("uploadj.swf");
  ASSERT_FALSE(uploaded.empty());
  EXPECT_EQ(fetched, uploaded);
  httplib::Client client(service.ServiceUrl());
  auto later = client.Get(decoded.substr(service.ServiceUrl().size()));
  ASSERT_TRUE(later);
  EXPECT_EQ(later->status, 404);
  EXPECT_EQ(ui_.titles.back(), "Frameweaver 800 X 600");
}

TEST_F(MainWindowTest, WindowKeepsHandlingEventsWhileTheServerIsSlowToAnswer) {
  const std::string FAILED = "通信に失敗しました。サーバー変換を行っている場合は、[環境設定]のオプションをオフにしてください。";
  testing_support::SilentListener silent;
  WriteServiceConf("service = " + silent.Base() + "\ndelete = " + silent.Base() + "\nread_timeout = 2\n");
  Open();
  AddScenes(1);
  // A timer of the window thread: it only ticks while that thread handles events.
  int ticksDuringStep = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    if (window_->ServerStepRunning() && ui_.LastTitle() == "サーバー処理中") ++ticksDuringStep;
  });
  ticker.start(50);
  ModalAnswerer answers({{QStringLiteral("UploadDialog"), [](QWidget& dialog) { PressSkinButton(dialog, 1035); }}});
  bool closedDuringStep = false;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    if (!window_->ServerStepRunning() || closedDuringStep) return;
    closedDuringStep = true;
    window_->done(0);  // refused while the step runs
  });
  Click(CMD_UPLOAD);
  // The step ends with the time-out of the silent server.
  ASSERT_TRUE(WaitFor([&] { return Has(ui_.MessageTexts(), FAILED); }, 60000));
  ASSERT_TRUE(WaitFor([&] { return !window_->ServerStepRunning(); }, 10000));
  EXPECT_TRUE(closedDuringStep);
  EXPECT_TRUE(window_->isVisible());
  EXPECT_GE(ticksDuringStep, 5);
  EXPECT_EQ(ui_.titles.back(), "Frameweaver 800 X 600");
}

TEST_F(MainWindowTest, TonesmithStartedTwiceLeavesOneRunningCopy) {
  // The local socket lives in the temporary folder: a folder of the test's own keeps the
  // user's Tonesmith and other tests apart from it.
  TempFolder sockets;
  testing_support::ScopedEnvironment temporary("TMPDIR", testing_support::NativeOf(sockets.Path()));
  RunCommand("ln -s " + ShellQuote(TONESMITH_STAND_IN) + " " + ShellQuote(testing_support::NativeOf(folder_.File("tonesmith"))));
  auto running = [&] {
    return QDir(QString::fromStdString(testing_support::NativeOf(folder_.Path())))
        .entryList({QStringLiteral("tonesmith-*.running")}, QDir::Files);
  };
  Open();
  Click(CMD_START_TONESMITH);
  ASSERT_TRUE(WaitFor([&] { return running().size() == 1; }, 20000));
  QString first = running().front();
  Click(CMD_START_TONESMITH);
  EXPECT_TRUE(WaitFor([&] { return running().size() == 1 && running().front() != first; }, 20000)) << running().join(u' ').toStdString();
  EXPECT_TRUE(ui_.MessageTexts().empty());

  QLocalSocket last;
  last.connectToServer(QString::fromStdString(TonesmithInstanceName()));
  if (last.waitForConnected(2000)) {
    last.write(TONESMITH_QUIT_REQUEST);
    last.waitForBytesWritten(2000);
  }
  EXPECT_TRUE(WaitFor([&] { return running().isEmpty(); }, 20000));
}

}  // namespace
