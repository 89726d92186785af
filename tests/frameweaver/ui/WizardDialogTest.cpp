// The wizard driven on its strip, its menus and its skin buttons, with a stand-in main
// window that records what is posted to it; and the strip's own pixels.

#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "common/FileUtil.h"
#include "common/FixedText.h"
#include "frameweaver/project/SceneListEditor.h"
#include "frameweaver/ui/ThumbnailStrip.h"
#include "frameweaver/ui/WizardDialog.h"
#include "platform/image/ImageCodec.h"
#include "platform/qt/QtText.h"
#include "tests/frameweaver/ui/DialogTest.h"
#include "tests/support/TempFolder.h"

namespace {

// The side of a square cell in pixels. Row 0 holds the pictures and row 1 the effects; a column is
// a scene counted from the scroll bar's value.
constexpr int CELL = 125;
constexpr QPoint CLOSE_BUTTON{60, 365};
constexpr QPoint CLEAR_ALL_BUTTON{170, 365};
constexpr QPoint UNDO_BUTTON{280, 365};
constexpr uint32_t RED = 0x000000FF;  // COLORREF

// The middle of a cell in the strip's own coordinates.
QPoint InStrip(int row, int column) { return {column * CELL + CELL / 2, row * CELL + CELL / 2}; }
// The same point in the dialog.
QPoint InDialog(int row, int column) {
  return InStrip(row, column) + QPoint(CWizardDialog::STRIP_RECT.left, CWizardDialog::STRIP_RECT.top);
}

// A wide red picture, 64 x 16.
std::vector<uint8_t> WideRedJpeg() {
  std::vector<uint32_t> pixels(64 * 16, RED);
  return *platform::EncodeJpeg(pixels, 64, 16, 100);
}

// Each channel must differ by less than the tolerance, so 2 allows a difference of 1. The wide
// default leaves room for JPEG coding and scaling.
bool Near(QRgb pixel, QRgb expected, int tolerance = 40) {
  return std::abs(qRed(pixel) - qRed(expected)) < tolerance && std::abs(qGreen(pixel) - qGreen(expected)) < tolerance &&
         std::abs(qBlue(pixel) - qBlue(expected)) < tolerance;
}

// Starts each test with three scenes, scene0 to scene2, which share one picture. The dialog works
// on project_ itself, so the tests read the outcome there, and what they post-check in the main
// window is the list of messages it received.
class WizardDialogTest : public testing_support::DialogTest {
 protected:
  WizardDialogTest() {
    folder_.Write("wide.jpg", WideRedJpeg());
    for (int i = 0; i < 3; ++i) {
      SceneData& scene = project_.Scene(project_.scene_count++);
      SetSceneDefaults(scene);
      SetFixedText(scene.name, "scene" + std::to_string(i));
      SetFixedText(scene.image_file, folder_.File("wide.jpg"));
    }
  }

  std::unique_ptr<CWizardDialog> Open() {
    auto dialog = std::make_unique<CWizardDialog>(project_, &mainWindow_, DIST_DATA);
    dialog->show();
    return dialog;
  }
  static QWidget* Strip(QWidget& dialog) { return dialog.findChild<QWidget*>(QStringLiteral("thumbnails")); }
  static QScrollBar* Scroll(QWidget& dialog) { return dialog.findChild<QScrollBar*>(); }

  // Sends the events straight to the strip, so the position is in its own coordinates, without the
  // dialog's offset. The enter event has to be accepted first, as in a real drag.
  static void DropFile(QWidget& dialog, int row, int column, const std::string& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(testing_support::NativeOf(path)))});
    QDragEnterEvent enter(InStrip(row, column), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(Strip(dialog), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(InStrip(row, column)), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(Strip(dialog), &drop);
  }

  // Right-clicks the cell and picks the menu entry of that text.
  static void PickFromMenu(QWidget& dialog, int row, int column, const char* entry) {
    bool picked = false;
    // Armed before the click, because the click may not return until the menu is closed; the timer
    // then acts from inside the menu's event loop. That is also why picked can be captured by
    // reference.
    QTimer::singleShot(50, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(menu, nullptr);
      for (QAction* action : menu->actions()) {
        if (action->text() == platform::ToQString(entry)) {
          menu->setActiveAction(action);
          QTest::keyClick(menu, Qt::Key_Return);
          picked = true;
          return;
        }
      }
      // Without a fitting entry the menu is closed all the same, so that the test goes on and
      // fails on picked instead of hanging.
      menu->close();
    });
    ClickAt(dialog, InDialog(row, column), Qt::RightButton);
    EXPECT_TRUE(picked) << entry;
  }

  int RefreshCount() const {
    int count = 0;
    for (WindowMessage m : mainWindow_.Messages()) count += m == UM_REFRESH;
    return count;
  }

  testing_support::TempFolder folder_;
  ProjectData project_;
};

TEST_F(WizardDialogTest, DropPastTheEndCreatesTheGapScenes) {
  auto dialog = Open();
  // With the scroll bar at 0, column 6 is scene 6. The project ends at scene 2, so scenes 3 to 5
  // have to be made as well.
  DropFile(*dialog, 0, 6, folder_.File("wide.jpg"));
  ASSERT_EQ(project_.scene_count, 7);
  for (int s = 3; s <= 5; ++s) {
    EXPECT_EQ(FixedText(project_.Scene(s).image_file), "") << s;
    EXPECT_EQ(project_.Scene(s).effect, 9) << s;
  }
  EXPECT_EQ(FixedText(project_.Scene(6).image_file), folder_.File("wide.jpg"));
  // The scroll range is the scene count plus 4: 7 + 4 = 11 here, and 4 for an empty project.
  EXPECT_EQ(Scroll(*dialog)->maximum(), 11);
  // Posted messages arrive only when the event loop runs. One drop posts one refresh, although it
  // made four scenes.
  Settle(20);
  EXPECT_EQ(mainWindow_.Messages(), std::vector<WindowMessage>{UM_REFRESH});

  // The new scene's picture is shown, letter-boxed in its cell; a gap scene shows none.
  QImage strip = Strip(*dialog)->grab().toImage();
  EXPECT_TRUE(Near(strip.pixel(InStrip(0, 6)), qRgb(255, 0, 0)));
  // The picture is about 31 pixels high, so it ends some 15 pixels from the middle, and 40 pixels
  // below it the bare cell shows.
  EXPECT_TRUE(Near(strip.pixel(InStrip(0, 6) + QPoint(0, 40)), CThumbnailStrip::EVEN_CELL, 2));
  EXPECT_TRUE(Near(strip.pixel(InStrip(0, 5)), CThumbnailStrip::ODD_CELL, 2));
}

TEST_F(WizardDialogTest, GifDropAsksForConversionAndRefusalChangesNothing) {
  auto dialog = Open();
  folder_.WriteText("anim.gif", "GIF89a");
  // Answers the question with no. The drop is past the last scene, so the unchanged count also
  // shows that no gap scenes were made before asking.
  ui_.questionAnswers = {false};
  DropFile(*dialog, 1, 4, folder_.File("anim.gif"));
  EXPECT_EQ(ui_.questions, std::vector<std::string>{"GIFファイルをJPGファイルに変換しますか？"});
  EXPECT_EQ(project_.scene_count, 3);
  Settle(20);
  EXPECT_TRUE(mainWindow_.received.empty());
}

TEST_F(WizardDialogTest, DropOrEffectBeyondTheLastSceneIsRefused) {
  project_.scene_count = MAX_SCENES - 1;
  auto dialog = Open();
  // Column 5 is now scene 250 + 5 = 255, and column 6 would be scene 256, one too many.
  Scroll(*dialog)->setValue(250);
  DropFile(*dialog, 0, 5, folder_.File("wide.jpg"));  // scene 255: the last that fits
  EXPECT_EQ(project_.scene_count, MAX_SCENES);
  DropFile(*dialog, 0, 6, folder_.File("wide.jpg"));
  PickFromMenu(*dialog, 1, 7, "フェードアウト");
  // Scene 250 exists, but inserting there is refused too, because the project is full. With the
  // drop and the effect before it, that makes three messages.
  PickFromMenu(*dialog, 0, 0, "挿入");
  EXPECT_EQ(project_.scene_count, MAX_SCENES);
  EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>(3, TOO_MANY_SCENES_MESSAGE));
}

TEST_F(WizardDialogTest, EffectRowClicksCycleTheEffect) {
  // 17 is the last effect, from which a click goes round to 0; 4 simply becomes 5.
  project_.Scene(1).effect = 17;
  project_.Scene(2).effect = 4;
  auto dialog = Open();
  Scroll(*dialog)->setValue(1);
  ClickAt(*dialog, InDialog(1, 0));  // scene 1
  EXPECT_EQ(project_.Scene(1).effect, 0);
  EXPECT_EQ(Scroll(*dialog)->value(), 0) << "scrolled back to the start";
  ClickAt(*dialog, InDialog(0, 2));  // the picture row: nothing
  ClickAt(*dialog, InDialog(1, 5));  // past the last scene: nothing
  // The first click scrolled back to 0, so column 2 is scene 2 here.
  ClickAt(*dialog, InDialog(1, 2));
  EXPECT_EQ(project_.Scene(2).effect, 5);
  EXPECT_EQ(project_.scene_count, 3);
  Settle(20);
  // Only the two clicks that changed an effect post a refresh.
  EXPECT_EQ(RefreshCount(), 2);
}

TEST_F(WizardDialogTest, MenusDeleteInsertAndChooseEffects) {
  auto dialog = Open();
  Scroll(*dialog)->setValue(2);
  // Scroll value 2 plus column 0.
  PickFromMenu(*dialog, 0, 0, "削除");  // scene 2
  ASSERT_EQ(project_.scene_count, 2);
  EXPECT_EQ(FixedText(project_.Scene(1).name), "scene1");

  Scroll(*dialog)->setValue(0);
  // Inserts before the scene clicked: the old scene 1 moves to 2.
  PickFromMenu(*dialog, 0, 1, "挿入");
  ASSERT_EQ(project_.scene_count, 3);
  EXPECT_EQ(FixedText(project_.Scene(1).name), "名称未設定");
  EXPECT_EQ(FixedText(project_.Scene(2).name), "scene1");
  // Column 7 lies well past the three scenes, yet inserting adds just one at the end, without gap
  // scenes.
  PickFromMenu(*dialog, 0, 7, "挿入");  // past the end: appended
  ASSERT_EQ(project_.scene_count, 4);

  // An effect past the end does fill the gap: the project has four scenes, so 4, 5 and 6 are made.
  // Scene 6 gets the effect chosen and scene 5 keeps the gap scenes' 9.
  PickFromMenu(*dialog, 1, 6, "中央から広がる");
  ASSERT_EQ(project_.scene_count, 7);
  EXPECT_EQ(project_.Scene(6).effect, 17);
  EXPECT_EQ(project_.Scene(5).effect, 9);
  PickFromMenu(*dialog, 0, 7, "削除");  // no scene there: nothing
  EXPECT_EQ(project_.scene_count, 7);
  Settle(20);
  EXPECT_EQ(RefreshCount(), 5);
}

TEST_F(WizardDialogTest, ClearAllUndoAndClose) {
  auto dialog = Open();
  Screenshot(*dialog, QStringLiteral("wizard"));
  Scroll(*dialog)->setValue(3);
  ClickAt(*dialog, CLEAR_ALL_BUTTON);
  EXPECT_EQ(project_.scene_count, 0);
  EXPECT_EQ(Scroll(*dialog)->maximum(), 4);

  Scroll(*dialog)->setValue(2);
  // The dialog does not restore the scenes itself: it posts the request with itself as the source,
  // and goes on when UM_WIZARD_UNDONE comes back.
  ClickAt(*dialog, UNDO_BUTTON);
  Settle(20);
  ASSERT_EQ(mainWindow_.Messages(), (std::vector<WindowMessage>{UM_REFRESH, UM_WIZARD_UNDO}));
  EXPECT_EQ(mainWindow_.received.back().source, dialog.get());
  // The main window puts its snapshot back and answers.
  project_.scene_count = 3;
  // Moved away from 2, so that finding 2 again below can only come from the answer.
  Scroll(*dialog)->setValue(0);
  PostWindowMessage(mainWindow_.received.back().source, UM_WIZARD_UNDONE);
  Settle(20);
  EXPECT_EQ(Scroll(*dialog)->maximum(), 7);
  EXPECT_EQ(Scroll(*dialog)->value(), 2) << "back where undo was pressed";

  ClickAt(*dialog, CLOSE_BUTTON);
  // The click returns with the dialog still open; it closes a little later, hence the wait.
  EXPECT_TRUE(dialog->isVisible());
  ASSERT_TRUE(WaitUntilClosed(*dialog));
}

class ThumbnailStripTest : public testing_support::DialogTest {};

TEST_F(ThumbnailStripTest, ChequeredCellsLetterBoxedPicturesAndCentredTexts) {
  testing_support::TempFolder folder;
  folder.Write("wide.jpg", WideRedJpeg());
  CThumbnailStrip strip;
  // Exactly two rows of eight cells, so that the picture's coordinates follow from CELL alone.
  strip.resize(8 * CELL, 2 * CELL);
  strip.SetPicture(1, 2, folder.File("wide.jpg"));
  strip.SetText(0, 3, "12345678");
  strip.show();
  QImage shot = strip.grab().toImage();

  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 8; ++column) {
      QRgb expected = (row + column) % 2 == 0 ? CThumbnailStrip::EVEN_CELL : CThumbnailStrip::ODD_CELL;
      // Two pixels in from the corner, neither the letter-boxed picture nor the centred text
      // covers the cell's colour.
      EXPECT_EQ(shot.pixel(column * CELL + 2, row * CELL + 2), expected) << row << "," << column;
    }
  }
  // 64 x 16 fits a 125-pixel cell as 125 x 31, centred: red across the middle only.
  QPoint middle = InStrip(1, 2);
  EXPECT_TRUE(Near(shot.pixel(middle), qRgb(255, 0, 0)));
  // One pixel inside the left edge, and below it near the right edge: the picture takes the cell's
  // whole width.
  EXPECT_TRUE(Near(shot.pixel(2 * CELL + 1, middle.y()), qRgb(255, 0, 0)));
  EXPECT_TRUE(Near(shot.pixel(3 * CELL - 2, middle.y()), qRgb(255, 0, 0)));
  // 20 pixels from the middle is beyond the picture's half height of about 15.
  EXPECT_EQ(shot.pixel(middle.x(), middle.y() - 20), CThumbnailStrip::ODD_CELL);
  EXPECT_EQ(shot.pixel(middle.x(), middle.y() + 20), CThumbnailStrip::ODD_CELL);

  // The text (cut to 7 bytes) sits centred in its cell on one line.
  QRect ink;
  for (int y = 0; y < CELL; ++y) {
    for (int x = 3 * CELL; x < 4 * CELL; ++x) {
      // Grows the rectangle around each pixel that is not exactly the cell's colour, so the faint
      // edges of the letters count too.
      if (shot.pixel(x, y) != CThumbnailStrip::ODD_CELL) ink |= QRect(x, y, 1, 1);
    }
  }
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_NEAR(ink.center().x(), InStrip(0, 3).x(), 3);
  EXPECT_NEAR(ink.center().y(), InStrip(0, 3).y(), 3);
  // A text wrapped onto a second line would be higher than this.
  EXPECT_LT(ink.height(), 20);
  strip.SetText(0, 3, "1234567");
  // The same image for seven characters as for eight shows that the eighth was never drawn.
  EXPECT_EQ(strip.grab().toImage(), shot) << "only 7 bytes are shown";
}

}  // namespace
