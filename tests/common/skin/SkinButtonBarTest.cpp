// The skin buttons driven with the mouse as a person would, read back from their pixels.

#include <gtest/gtest.h>

#include <QDialog>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <memory>
#include <vector>

#include "common/skin/SkinBitmaps.h"
#include "common/skin/SkinButtonBar.h"
#include "platform/ui/RecordingUi.h"
#include "tests/common/skin/SkinTestWindow.h"

namespace {

// The text colours of a caption on an enabled and on a disabled button. Tests count exact matches,
// so blended pixels at the edges of glyphs do not count, and the button's face itself must contain
// neither colour.
constexpr QRgb ENABLED = qRgb(0, 100, 0);
constexpr QRgb DISABLED = qRgb(100, 100, 50);

// Compares all four channels. qRgb sets alpha to 255 and pixel() reports 255 for an RGB32 image,
// so images from Shown can match.
int CountOf(const QImage& image, QRgb colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == colour ? 1 : 0;
  return count;
}

// Tonesmith's button: a 103 x 30 plain face under a caption.
class SkinButtonBarTest : public SkinTestWindow {
 protected:
  // The window is the parent and deletes the host with itself; a test that deletes a host sooner
  // takes it out of the window's children.
  CSkinStatic* NewHost() { return new CSkinStatic(window_.get()); }

  // A button of the dialog table at (10, 10); the presses and releases it reports go to the
  // two lists.
  CSkinStatic* DialogButton(const std::string& caption, int32_t index = 0) {
    CSkinStatic* host = NewHost();
    // The rectangle holds left, top, right and bottom: 113 - 10 = 103 wide and 40 - 10 = 30 high,
    // the size of bitmaps 129 (up) and 130 (down).
    SkinButtonSetup buttonSetup{host, {10, 10, 113, 40}, caption, 129, 130, index};
    // The table is reached through a static accessor, while the callbacks capture this fixture, so
    // they must not be called once the test has ended.
    CSkinButtonBar::DialogTable().Create([this](int32_t i) { presses_.push_back(i); },
                                         [this](int32_t i) { releases_.push_back(i); }, buttonSetup);
    window_->show();
    return host;
  }

  // QImage equality also compares the pixel format, so the grab is converted to RGB32 before it is
  // held against a loaded bitmap.
  static QImage Shown(CSkinStatic* host) { return host->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  std::vector<int32_t> presses_;
  std::vector<int32_t> releases_;
};

// Every number the windows load: buttons of 100 x 30 and 44 x 30 (Frameweaver), 103 x 30
// and 44 x 30 (Tonesmith), up and down, and the panels at their rectangles' sizes.
TEST_F(SkinButtonBarTest, EveryBitmapTheWindowsLoadIsThereAtItsSize) {
  struct Case {
    std::vector<int32_t> numbers;
    QSize size;
  };
  const Case cases[] = {
      {{163, 164, 175, 176, 173, 174, 152, 151, 158, 157, 160, 161, 154, 153, 169, 170, 162, 159, 172, 171, 167,
        168, 165, 166, 155, 156, 186, 187, 184, 185, 189, 188, 198, 199, 201, 200, 205, 206, 192, 191, 193, 194,
        196, 195},
       QSize(100, 30)},
      {{178, 177, 179, 180, 182, 181, 210, 209, 137, 136}, QSize(44, 30)},
      {{129, 130}, QSize(103, 30)},
      {{183}, QSize(350, 690)},
      {{190}, QSize(399, 146)},
      {{197}, QSize(1015, 392)},
      {{202}, QSize(433, 234)},
      {{207}, QSize(328, 245)},
  };
  for (const Case& c : cases) {
    // The number is printed on failure, since many numbers share one expected size.
    for (int32_t number : c.numbers) EXPECT_EQ(LoadSkinBitmap(number).size(), c.size) << number;
  }
  // Up and down forms differ.
  EXPECT_NE(LoadSkinBitmap(160), LoadSkinBitmap(161));
  // An unknown number gives a null image, which callers can test for.
  EXPECT_TRUE(LoadSkinBitmap(999).isNull());
}

TEST_F(SkinButtonBarTest, ButtonWithoutCaptionShowsItsBitmapAndACaptionLiesOverIt) {
  CSkinStatic* host = DialogButton("");
  QImage up = LoadSkinBitmap(129);
  EXPECT_EQ(Shown(host), up);

  // The face has to change through SetCaption alone; no Draw follows.
  CSkinButtonBar::DialogTable().SetCaption(0, "     再  生");
  QImage captioned = Shown(host);
  int changed = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 103; ++x) {
      // Counts only pixels that differ from the bare face. The caption rectangle reaches to 210,
      // but the button ends at 103, so changes can lie in columns 2 to 102 and rows 2 to 27.
      if (captioned.pixel(x, y) == up.pixel(x, y)) continue;
      ++changed;
      // Only the caption rectangle (2, 2, 210, 28) is touched.
      EXPECT_TRUE(x >= 2 && x < 103 && y >= 2 && y < 28) << x << "," << y;
    }
  }
  // Loose lower bounds, because the exact number of glyph pixels depends on the font and its
  // rendering.
  EXPECT_GT(changed, 40);
  EXPECT_GT(CountOf(captioned, ENABLED), 10);
}

TEST_F(SkinButtonBarTest, CaptionColourFollowsTheHostsEnabledState) {
  for (bool enabled : {true, false}) {
    CSkinStatic* host = DialogButton("     保  存");
    host->setEnabled(enabled);
    // The state changes after Create has run, so button 0 is drawn again before its pixels are
    // read.
    CSkinButtonBar::DialogTable().Draw(0);
    QImage shown = Shown(host);
    EXPECT_GT(CountOf(shown, enabled ? ENABLED : DISABLED), 10) << enabled;
    // Zero pixels of the other colour shows that the caption was not simply painted over an older
    // one.
    EXPECT_EQ(CountOf(shown, enabled ? DISABLED : ENABLED), 0) << enabled;
  }
}

// The command belongs to the press and the second callback to the release. A release inside the
// button must therefore not run the command again.
TEST_F(SkinButtonBarTest, CommandRunsOnPressAndTheButtonShowsDownUntilReleased) {
  CSkinStatic* host = DialogButton("     再  生");
  QTest::mousePress(host, Qt::LeftButton, {}, QPoint(30, 15));
  EXPECT_EQ(presses_, std::vector<int32_t>{0});
  EXPECT_TRUE(releases_.empty());
  EXPECT_TRUE(CSkinButtonBar::DialogTable().IsPressed(0));
  QImage down = LoadSkinBitmap(130), up = LoadSkinBitmap(129);
  // Column 100 lies near the right edge, clear of the caption, so one pixel tells which face is
  // shown. The next check makes sure that the two faces differ at that point.
  EXPECT_EQ(Shown(host).pixel(100, 15), down.pixel(100, 15));
  EXPECT_NE(down.pixel(100, 15), up.pixel(100, 15));

  QTest::mouseRelease(host, Qt::LeftButton, {}, QPoint(30, 15));
  EXPECT_EQ(presses_, std::vector<int32_t>{0});
  EXPECT_EQ(releases_, std::vector<int32_t>{0});
  EXPECT_EQ(Shown(host).pixel(100, 15), up.pixel(100, 15));
}

// Each way the mouse can leave a held button: moving off it, the platform's leave notice,
// and a modal window that the command opens.
TEST_F(SkinButtonBarTest, LeavingAHeldButtonShowsItUpWithoutRunningTheCommandAgain) {
  enum class Leave { MoveOutside, LeaveNotice, ModalWindow };
  for (Leave leave : {Leave::MoveOutside, Leave::LeaveNotice, Leave::ModalWindow}) {
    // The lists belong to the fixture and outlast one pass of the loop, so each way of leaving
    // starts with empty ones.
    presses_.clear();
    releases_.clear();
    CSkinStatic* host = DialogButton("     再  生", 5);
    if (leave == Leave::ModalWindow) {
      // Sets up the same host and index again, this time with a command that opens a dialog.
      CSkinButtonBar::DialogTable().Create(
          [this](int32_t i) {
            presses_.push_back(i);
            QDialog dialog(window_.get());
            // exec() blocks inside the press handler, so the timer is started first; it fires in
            // the dialog's own event loop and closes it after 10 ms. The simulated press below
            // returns only then.
            QTimer::singleShot(10, &dialog, &QDialog::accept);
            dialog.exec();
          },
          [this](int32_t i) { releases_.push_back(i); }, {host, {10, 10, 113, 40}, "     再  生", 129, 130, 5});
    }
    QTest::mousePress(host, Qt::LeftButton, {}, QPoint(30, 15));
    if (leave == Leave::MoveOutside) {
      // x = 150 is beyond the button's width of 103, and the buttons argument still names the left
      // one, so this is a drag off a held button.
      QMouseEvent move(QEvent::MouseMove, QPointF(150, 15), host->mapToGlobal(QPointF(150, 15)), Qt::NoButton,
                       Qt::LeftButton, {});
      QApplication::sendEvent(host, &move);
    } else if (leave == Leave::LeaveNotice) {
      QEvent notice(QEvent::Leave);
      QApplication::sendEvent(host, &notice);
    }
    // The table's state and the host's own are checked separately, because both have to let go of
    // the press.
    EXPECT_FALSE(CSkinButtonBar::DialogTable().IsPressed(5)) << static_cast<int>(leave);
    EXPECT_FALSE(host->Held());
    EXPECT_EQ(Shown(host).pixel(100, 15), LoadSkinBitmap(129).pixel(100, 15));
    // The release outside the button afterwards belongs to nobody.
    QTest::mouseRelease(host, Qt::LeftButton, {}, QPoint(150, 15));
    EXPECT_EQ(presses_, std::vector<int32_t>{5});
    // Leaving already reported the release, so the list must still hold one entry after the real
    // release outside.
    EXPECT_EQ(releases_, std::vector<int32_t>{5});
  }
}

TEST_F(SkinButtonBarTest, SecondDialogRebuildsTheDialogTableFromIndexZero) {
  CSkinStatic* first = DialogButton("     一");
  CSkinButtonBar& table = CSkinButtonBar::DialogTable();
  table.Add({NewHost(), {10, 50, 113, 80}, "     二", 129, 130, 1});
  table.Add({NewHost(), {10, 90, 113, 120}, "     三", 129, 130, 2});
  EXPECT_EQ(table.Count(), 3);
  // Called before the host is deleted, so that the table holds no entry for a widget that is gone.
  table.FreeAll();  // the first dialog closes
  delete first;

  std::vector<int32_t> secondPresses;
  CSkinStatic* second = NewHost();
  // Passes an empty release callback, as this test only presses. The new button takes index 0
  // again, and the press must reach the new list and not the first dialog's callback.
  table.Create([&](int32_t i) { secondPresses.push_back(i); }, {}, {second, {10, 10, 113, 40}, "     OK", 129, 130, 0});
  EXPECT_EQ(table.Count(), 1);
  QTest::mousePress(second, Qt::LeftButton, {}, QPoint(30, 15));
  EXPECT_EQ(secondPresses, std::vector<int32_t>{0});
  EXPECT_TRUE(presses_.empty());
}

// Unlike the dialog table, this one grows with each Create: after two calls both buttons are
// there.
TEST_F(SkinButtonBarTest, WindowTableKeepsItsButtonsWhenCreatedAgain) {
  CSkinButtonBar& table = CSkinButtonBar::WindowTable();
  table.Create({}, {}, {NewHost(), {0, 0, 100, 30}, "", 163, 164, 0});
  table.Create({}, {}, {NewHost(), {0, 40, 100, 70}, "", 175, 176, 1});
  EXPECT_EQ(table.Count(), 2);
}

TEST_F(SkinButtonBarTest, CaptionForAnIndexNoButtonCarriesChangesNothing) {
  CSkinStatic* host = DialogButton("     再  生");
  QImage before = Shown(host);
  CSkinButtonBar::DialogTable().SetCaption(7, "     停  止");
  EXPECT_EQ(Shown(host), before);
  // The same text under a valid index does change the picture, which shows that the unchanged one
  // above was due to index 7.
  CSkinButtonBar::DialogTable().SetCaption(0, "     停  止");
  EXPECT_NE(Shown(host), before);
}

TEST_F(SkinButtonBarTest, SetBitmapsSwapsTheFaces) {
  CSkinStatic* host = NewHost();
  CSkinButtonBar& table = CSkinButtonBar::WindowTable();
  // Index 17 is a label the button carries, not its position; SetBitmaps finds it by that number.
  // The rectangle is 984 - 940 = 44 by 30, the size of all four bitmaps used here.
  table.Create({}, {}, {host, {940, 337, 984, 367}, "", 182, 181, 17});
  window_->show();
  EXPECT_EQ(Shown(host), LoadSkinBitmap(182));
  table.SetBitmaps(17, 210, 209);
  EXPECT_EQ(Shown(host), LoadSkinBitmap(210));
}

TEST_F(SkinButtonBarTest, FullTableRefusesAnotherButton) {
  CSkinButtonBar& table = CSkinButtonBar::DialogTable();
  table.Create({}, {}, {NewHost(), {0, 0, 10, 10}, "", 129, 130, 0});
  // Create supplied the first button, so MAX_BUTTONS - 1 more fill the table. The Add after that
  // must return false and leave the count unchanged.
  for (int32_t i = 1; i < CSkinButtonBar::MAX_BUTTONS; ++i) EXPECT_TRUE(table.Add({NewHost(), {0, 0, 10, 10}, "", 129, 130, i}));
  EXPECT_FALSE(table.Add({NewHost(), {0, 0, 10, 10}, "", 129, 130, 64}));
  EXPECT_EQ(table.Count(), CSkinButtonBar::MAX_BUTTONS);
}

}  // namespace
