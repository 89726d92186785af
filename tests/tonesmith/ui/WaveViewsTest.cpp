// The waveform views' pixels and the range dialog driven by mouse on its view.

#include <QLabel>

#include "tests/common/WaveFixtures.h"
#include "tests/tonesmith/ui/TonesmithWindowFixture.h"
#include "tonesmith/ui/AreaDlg.h"
#include "tonesmith/ui/WavePicture.h"

namespace {

using wave_fixtures::Le16Bytes;

constexpr QRgb BACKGROUND = qRgb(160, 190, 165);
constexpr QRgb RED = qRgb(255, 0, 0);
constexpr QRgb GREEN = qRgb(0, 255, 0);

class WaveViewsTest : public TonesmithWindowFixture {
 protected:
  // Blocks of 99 samples of 1000 and one 0: every snap lands on a frame 99 mod 100.
  std::vector<int16_t> Steps() {
    std::vector<int16_t> s(44100, 1000);
    for (size_t i = 99; i < s.size(); i += 100) s[i] = 0;
    return s;
  }
  // The range dialog opened from the main window; drag runs in it, then update closes it.
  void DragInRangeDialog(int fromX, int toX) {
    WhenDialogOpens([fromX, toX](QWidget& dialog) {
      QWidget* view = dialog.childAt(QPoint(200, 60));
      ASSERT_NE(view, nullptr);
      QTest::mousePress(view, Qt::LeftButton, {}, QPoint(fromX - 10, 40));
      QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(toX - 10, 40));
      ClickAt(dialog, Middle(170, 130, 273, 160));
    });
    ClickButton(CTonesmithDlg::RANGE_BUTTON);
    WaitForResult();
  }
};

TEST_F(WaveViewsTest, ASineIsDrawnAsColumnExtremesWithTheMostNegativeOnTopOverItsMark) {
  CSkinStatic host;
  CWavePicture& views = CWavePicture::Instance();
  const int32_t index = views.AddView(host, {0, 0, 100, 64}, nullptr, nullptr);
  views.SetBackground(index, 0x00A5BEA0);
  views.Redraw(index);
  const QImage& surface = *views.Surface(index);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 100; ++x) ASSERT_EQ(surface.pixel(x, y), BACKGROUND) << x << "," << y;
  }

  // 400 frames over 100 columns, one period of a full-scale sine.
  std::vector<int16_t> sine(400);
  for (size_t i = 0; i < sine.size(); ++i) {
    sine[i] = static_cast<int16_t>(std::lround(32767 * std::sin(2 * std::numbers::pi * i / 400.0)));
  }
  views.AddMark(index, 100, 200, 0x0000FF00);
  views.SetSound(index, Le16Bytes(sine), 400, 1, 16);
  for (int x = 0; x < 100; ++x) {
    int top = 64, bottom = -1;
    for (int i = 4 * x; i < 4 * x + 4; ++i) {
      const int y = (sine[static_cast<size_t>(i)] + 32768) * 64 / 65536;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
    const QRgb under = x >= 25 && x < 50 ? GREEN : BACKGROUND;
    for (int y = 0; y < 64; ++y) {
      ASSERT_EQ(surface.pixel(x, y), y >= top && y <= bottom ? RED : under) << x << "," << y;
    }
  }
  // The first quarter rises: the wave goes towards the bottom edge.
  EXPECT_EQ(surface.pixel(24, 63), RED);
  EXPECT_EQ(surface.pixel(75, 0), RED);
  views.RemoveView(index);
}

TEST_F(WaveViewsTest, OnlyTheLastViewCanBeRemoved) {
  OpenWindow();
  CWavePicture::Instance().RemoveView(CTonesmithDlg::SOURCE_VIEW);
  EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{"CWavePicture::ErrorMsg"});
  EXPECT_EQ(CWavePicture::Instance().Count(), 2);
}

TEST_F(WaveViewsTest, DragsInEitherDirectionSelectTheSameSnappedRangeAndAClickAnEmptyOne) {
  OpenWindow();
  LoadThroughOpenDialog(WriteSound("steps.wav", Steps()));
  ASSERT_NE(window_->Source(), nullptr);

  // x 100 and 300 of the 400-pixel view: frames 11025 and 33075, snapped to the next zeros.
  DragInRangeDialog(110, 310);
  EXPECT_EQ(window_->Settings().range_start, 11099);
  EXPECT_EQ(window_->Settings().range_end, 33099);
  ASSERT_NE(window_->Result(), nullptr);
  EXPECT_EQ(CWavePicture::Instance().Count(), 2);  // the dialog's view went with it

  DragInRangeDialog(310, 110);  // the second opening works as the first
  EXPECT_EQ(window_->Settings().range_start, 11099);
  EXPECT_EQ(window_->Settings().range_end, 33099);

  DragInRangeDialog(210, 210);
  EXPECT_EQ(window_->Settings().range_start, window_->Settings().range_end);
  EXPECT_EQ(window_->Settings().range_start, 22099);
  ASSERT_NE(window_->Result(), nullptr);
  EXPECT_EQ(window_->Result()->Frames(), 0u);  // an empty range gives an empty result
  EXPECT_TRUE(ui_.MessageTexts().empty());
}

// The mouse leaves the 400-pixel view past its right edge while held, and is let go there.
TEST_F(WaveViewsTest, ADragPastTheRightEdgeEndsTheRangeAtTheLastFrame) {
  OpenWindow();
  LoadThroughOpenDialog(WriteSound("steps.wav", Steps()));
  WhenDialogOpens([](QWidget& dialog) {
    QWidget* view = dialog.childAt(QPoint(200, 60));
    ASSERT_NE(view, nullptr);
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 40));
    QTest::mouseMove(view, QPoint(300, 40));
    QTest::mouseMove(view, QPoint(430, 40));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(430, 40));
    ClickAt(dialog, Middle(170, 130, 273, 160));
  });
  ClickButton(CTonesmithDlg::RANGE_BUTTON);
  WaitForResult();
  EXPECT_EQ(window_->Settings().range_start, 11099);
  EXPECT_EQ(window_->Settings().range_end, 44099);
}

TEST_F(WaveViewsTest, TheRangeDialogShowsItsRangeInGreenOverTheSource) {
  OpenWindow();
  LoadThroughOpenDialog(WriteSound("steps.wav", Steps()));
  DragInRangeDialog(110, 310);
  bool checked = false;
  WhenDialogOpens([&checked](QWidget& dialog) {
    auto& area = dynamic_cast<CAreaDlg&>(dialog);
    const QImage& surface = *CWavePicture::Instance().Surface(area.ViewIndex());
    // Frames 11099 to 33099 of 44100 over 400 columns: columns 100 to 300.
    EXPECT_EQ(surface.pixel(99, 5), BACKGROUND);
    EXPECT_EQ(surface.pixel(100, 5), GREEN);
    EXPECT_EQ(surface.pixel(299, 5), GREEN);
    EXPECT_EQ(surface.pixel(301, 5), BACKGROUND);
    checked = true;
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  ClickButton(CTonesmithDlg::RANGE_BUTTON);
  EXPECT_TRUE(checked);
  EXPECT_EQ(window_->Settings().range_start, 11099);  // Esc keeps the range
}

}  // namespace
