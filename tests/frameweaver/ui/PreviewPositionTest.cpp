// The preview's position bar in the main window, driven offscreen with the mouse as a person
// drives it: a held thumb stays where it is held, a drag or a click on the track shows that
// frame, and picking a scene in the list shows the scene's first frame. What the preview
// shows is compared with the frame that frameweaver-cli swfframe draws of the same movie.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QtTest>

#include <functional>
#include <memory>

#include "common/FixedText.h"
#include "common/skin/SkinStatic.h"
#include "frameweaver/project/ProjectFiles.h"
#include "frameweaver/ui/FrameweaverDlg.h"
#include "frameweaver/ui/MainWindowLayout.h"
#include "frameweaver/ui/SwfPlayerWidget.h"
#include "platform/image/ImageCodec.h"
#include "platform/ui/RecordingUi.h"
#include "tests/frameweaver/ui/ProgramFolder.h"
#include "tests/frameweaver/ui/SwfFrameOfCli.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::WaitFor;

// Within the preview's frame unscaled, so the preview's pixels are the movie's.
constexpr int32_t STAGE_W = 240, STAGE_H = 180;

struct ShowScene {
  uint32_t colour;
  int32_t effect;
  int32_t effectMs;
  const char* caption;
};
// Split and fade write no transition frame for the first picture, so the movie's scenes do
// not start where the timeline's milliseconds would put them: scene 2 starts at frame 12
// (not 18), scene 3 at frame 30 (not 36), each with its transition.
constexpr ShowScene SCENES[] = {
    {0x0000C0, 9, 500, "ONE"},
    {0x00C000, 1, 500, "TWO"},
    {0xC00000, 5, 500, "THREE"},
    {0x00C0C0, 12, 500, "FOUR"},
};
constexpr int32_t SCENE_MS = 1000;
constexpr int32_t SECOND_SCENE_START = 12;
constexpr int32_t THIRD_SCENE_START = SECOND_SCENE_START + 6 + 12;

// A sub-control of the bar (its thumb, its groove) where the bar's style draws it.
QRect BarPart(QScrollBar& bar, QStyle::SubControl part) {
  QStyleOptionSlider option;
  option.initFrom(&bar);
  option.subControls = QStyle::SC_All;
  option.orientation = bar.orientation();
  option.state |= QStyle::State_Horizontal;
  option.minimum = bar.minimum();
  option.maximum = bar.maximum();
  option.sliderPosition = bar.sliderPosition();
  option.sliderValue = bar.value();
  option.singleStep = bar.singleStep();
  option.pageStep = bar.pageStep();
  return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, part, &bar);
}

class PreviewPositionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::EnsureQtApplication();
    frameweaver_test::AddWindowData(folder_, DIST_DATA);
    frameweaver_test::WriteUsedBeforeSettings(folder_);
    ASSERT_TRUE(SaveLocalProject(folder_.File("work.fwb"), Show()));

    window_ = std::make_unique<CFrameweaverDlg>(ProgramFolders{folder_.Path(), folder_.Path(), folder_.Path()});
    window_->show();
    ASSERT_TRUE(WaitFor([&] { return !window_->PreviewPending(); }));
    bar_ = window_->findChild<QScrollBar*>(QStringLiteral("c1046"));
    ASSERT_NE(bar_, nullptr);
    ASSERT_EQ(Player().TotalFrames(), 4 * 12 + 3 * 6);
    ASSERT_EQ(Player().size(), QSize(STAGE_W, STAGE_H));
  }

  ProjectData Show() {
    ProjectData project;
    project.stage_width = STAGE_W;
    project.stage_height = STAGE_H;
    project.bg_color = 0x402010;
    for (const ShowScene& scene : SCENES) {
      std::string name = "scene" + std::to_string(project.scene_count) + ".jpg";
      auto jpeg = platform::EncodeJpeg(std::vector<uint32_t>(STAGE_W * STAGE_H, scene.colour), STAGE_W, STAGE_H, 90);
      folder_.Write(name, jpeg.value());
      SceneData& record = project.Scene(project.scene_count++);
      SetSceneDefaults(record);
      SetFixedText(record.image_file, folder_.File(name));
      SetFixedText(record.text, scene.caption);
      record.effect = scene.effect;
      record.effect_ms = scene.effectMs;
      record.duration_ms = SCENE_MS;
    }
    return project;
  }

  SwfPlayerWidget& Player() { return window_->Player(); }

  void PressPlayStop() {
    auto* host = window_->findChild<CSkinStatic*>(QStringLiteral("c%1").arg(MAIN_BUTTONS[CMD_PLAY_STOP].control));
    ASSERT_NE(host, nullptr);
    QTest::mousePress(host, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(host, Qt::LeftButton, {}, QPoint(10, 10));
  }

  // How many pixels of the preview differ from frame n as frameweaver-cli swfframe draws it
  // from the window's own preview movie.
  int DifferenceFromSwfFrame(int32_t n) {
    auto frame = testing_support::SwfFrameOfCli(FRAMEWEAVER_CLI, folder_.File("tmp.swf"), n, folder_);
    return frame ? testing_support::DifferingPixels(Player().grab().toImage(), *frame) : -1;
  }

  platform::RecordingUi ui_;
  platform::ScopedUi scope_{ui_};
  testing_support::TempFolder folder_;
  std::unique_ptr<CFrameweaverDlg> window_;
  QScrollBar* bar_ = nullptr;
};

TEST_F(PreviewPositionTest, HeldThumbIsNotMovedByThePlayingPreview) {
  ASSERT_FALSE(window_->PreviewStopped());
  QPoint thumb = BarPart(*bar_, QStyle::SC_ScrollBarSlider).center();
  QTest::mousePress(bar_, Qt::LeftButton, {}, thumb);
  ASSERT_TRUE(bar_->isSliderDown());
  const int held = bar_->sliderPosition();
  // Half a second of the movie: the bar's 200 ms timer has come round meanwhile.
  ASSERT_TRUE(WaitFor([&] { return Player().FrameNum() >= held + 6; }));
  EXPECT_EQ(bar_->sliderPosition(), held);
  EXPECT_TRUE(bar_->isSliderDown());

  // Let go where it was taken: the preview goes back there and plays on.
  QTest::mouseRelease(bar_, Qt::LeftButton, {}, thumb);
  EXPECT_EQ(Player().FrameNum(), held);
  EXPECT_EQ(bar_->value(), held);
  EXPECT_TRUE(Player().IsPlaying());
}

TEST_F(PreviewPositionTest, DragAndClickOnTheBarShowTheFrameWhileStopped) {
  PressPlayStop();
  ASSERT_TRUE(window_->PreviewStopped());
  ASSERT_FALSE(Player().IsPlaying());
  const QRect groove = BarPart(*bar_, QStyle::SC_ScrollBarGroove);
  const int32_t last = Player().TotalFrames() - 1;
  struct Case {
    const char* gesture;
    std::function<void()> act;
    std::function<int32_t(int32_t before)> frame;  // the frame it goes to
    int32_t tolerance;  // the thumb is the frame under the pointer to a frame or two
  };
  const Case cases[] = {
      {"drag the thumb to the middle",
       [&] {
         QPoint thumb = BarPart(*bar_, QStyle::SC_ScrollBarSlider).center();
         QPoint middle(groove.center().x(), thumb.y());
         QTest::mousePress(bar_, Qt::LeftButton, {}, thumb);
         QTest::mouseMove(bar_, (thumb + middle) / 2);
         QTest::mouseMove(bar_, middle);
         EXPECT_EQ(Player().FrameNum(), bar_->sliderPosition()) << "the frame under the held thumb shows";
         QTest::mouseRelease(bar_, Qt::LeftButton, {}, middle);
       },
       [&](int32_t) { return last / 2; }, 2},
      {"click the track at three quarters",
       [&] { QTest::mouseClick(bar_, Qt::LeftButton, {}, QPoint(groove.left() + groove.width() * 3 / 4, groove.center().y())); },
       [&](int32_t) { return last * 3 / 4; }, 2},
      {"click the right arrow",
       [&] { QTest::mouseClick(bar_, Qt::LeftButton, {}, BarPart(*bar_, QStyle::SC_ScrollBarAddLine).center()); },
       [](int32_t before) { return before + 1; }, 0},
  };
  for (const Case& c : cases) {
    const int32_t before = Player().FrameNum();
    c.act();
    const int32_t shown = Player().FrameNum();
    EXPECT_NEAR(shown, c.frame(before), c.tolerance) << c.gesture;
    EXPECT_EQ(bar_->value(), shown) << c.gesture;
    EXPECT_FALSE(Player().IsPlaying()) << c.gesture;
    EXPECT_EQ(DifferenceFromSwfFrame(shown), 0) << c.gesture << ", frame " << shown;
  }
}

TEST_F(PreviewPositionTest, SelectingASceneShowsItsFirstFrame) {
  auto* list = window_->findChild<QListWidget*>(QStringLiteral("c1001"));
  ASSERT_NE(list, nullptr);
  auto clickLine = [&](int row) {
    QRect line = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line.center());
  };

  PressPlayStop();
  clickLine(2);
  ASSERT_EQ(list->currentRow(), 2);
  EXPECT_EQ(Player().FrameNum(), THIRD_SCENE_START);
  EXPECT_EQ(bar_->value(), THIRD_SCENE_START);
  EXPECT_FALSE(Player().IsPlaying());
  EXPECT_EQ(DifferenceFromSwfFrame(THIRD_SCENE_START), 0);
  EXPECT_FALSE(window_->PreviewPending()) << "picking a scene rebuilds nothing";

  // An edit of the scene rebuilds the preview, which stays on that scene.
  auto* duration = window_->findChild<QLineEdit*>(QStringLiteral("c1022"));
  ASSERT_NE(duration, nullptr);
  duration->selectAll();
  QTest::keyClicks(duration, "2000");
  ASSERT_TRUE(WaitFor([&] { return !window_->PreviewPending(); }));
  EXPECT_EQ(Player().FrameNum(), THIRD_SCENE_START);
  EXPECT_EQ(bar_->value(), THIRD_SCENE_START);
  EXPECT_FALSE(Player().IsPlaying());

  // While playing, the preview plays on from the scene picked; the end marker moves nothing.
  PressPlayStop();
  clickLine(1);
  EXPECT_EQ(Player().FrameNum(), SECOND_SCENE_START);
  EXPECT_TRUE(Player().IsPlaying());
  PressPlayStop();
  const int32_t before = Player().FrameNum();
  clickLine(4);
  ASSERT_EQ(list->currentRow(), 4);
  EXPECT_EQ(Player().FrameNum(), before);
}

}  // namespace
