// The skin put together as the windows will show it: Frameweaver's main window side panel
// with its 19 buttons, its dialogs, and Tonesmith's buttons with their captions. Each sample
// is saved as a PNG under the build tree (per platform plugin) for a person to look at, and
// every button must appear in the window exactly as its bitmap at its rectangle.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <memory>
#include <span>
#include <vector>

#include "common/skin/SkinBitmaps.h"
#include "common/skin/SkinButtonBar.h"
#include "common/skin/SkinDrawing.h"
#include "common/skin/SkinPanelTable.h"
#include "tests/common/skin/SkinTestWindow.h"
#include "tests/support/Screenshot.h"

namespace {

struct Placed {
  int32_t index, up, down, x, y, width, height;
  const char* caption;
};

// Frameweaver's main window (x, y, width, height).
const Placed MAIN_WINDOW[] = {
    {0, 163, 164, 914, 650, 100, 30, ""}, {1, 175, 176, 409, 650, 100, 30, ""},
    {2, 173, 174, 611, 650, 100, 30, ""}, {3, 152, 151, 10, 322, 100, 30, ""},
    {4, 158, 157, 5, 650, 100, 30, ""},   {5, 160, 161, 106, 650, 100, 30, ""},
    {6, 154, 153, 111, 322, 100, 30, ""}, {7, 169, 170, 813, 650, 100, 30, ""},
    {8, 178, 177, 260, 376, 44, 30, ""},  {9, 178, 177, 945, 540, 44, 30, ""},
    {10, 162, 159, 207, 650, 100, 30, ""}, {11, 179, 180, 945, 390, 44, 30, ""},
    {12, 172, 171, 308, 650, 100, 30, ""}, {13, 167, 168, 712, 650, 100, 30, ""},
    {14, 165, 166, 510, 650, 100, 30, ""}, {15, 155, 156, 414, 322, 100, 30, ""},
    {16, 186, 187, 885, 605, 100, 30, ""}, {17, 182, 181, 940, 337, 44, 30, ""},
    {18, 184, 185, 212, 322, 100, 30, ""},
};

// Tonesmith's main window (left, top, right, bottom made into x, y, width, height).
const Placed TONESMITH[] = {
    {0, 129, 130, 450, 360, 103, 30, "     終  了"},   {1, 129, 130, 440, 60, 103, 30, "   ライブラリ"},
    {2, 129, 130, 440, 30, 103, 30, "     読  込"},    {3, 129, 130, 440, 90, 103, 30, "     再  生"},
    {4, 129, 130, 440, 240, 103, 30, "     再  生"},   {5, 129, 130, 450, 320, 103, 30, "    繰り返し"},
    {6, 129, 130, 120, 320, 103, 30, "    音の高さ"},  {7, 129, 130, 440, 180, 103, 30, "     保  存"},
    {8, 129, 130, 230, 320, 103, 30, "    音の長さ"},  {9, 129, 130, 340, 360, 103, 30, "    ヘルプ"},
    {10, 129, 130, 230, 360, 103, 30, "    環境設定"}, {11, 129, 130, 340, 320, 103, 30, "   エフェクト"},
    {12, 129, 130, 10, 320, 103, 30, "    音の範囲"},
};

class SkinScreenshotTest : public SkinTestWindow {
 protected:
  std::unique_ptr<QWidget> Window(int width, int height, uint32_t background) {
    auto window = std::make_unique<QWidget>();
    window->setFixedSize(width, height);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, ColorOf(background));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    return window;
  }

  static void Panel(QWidget& window, const SkinRect& rect, int32_t bitmap) {
    CSkinPanelTable::Instance().Add(*new CSkinStatic(&window), rect, bitmap);
  }

  static void Buttons(QWidget& window, CSkinButtonBar& table, std::span<const Placed> buttons) {
    table.FreeAll();
    for (const Placed& b : buttons) {
      SkinButtonSetup buttonSetup{new CSkinStatic(&window), {b.x, b.y, b.x + b.width, b.y + b.height}, b.caption, b.up,
                          b.down, b.index};
      table.Count() == 0 ? table.Create({}, {}, buttonSetup) : table.Add(buttonSetup);
    }
  }

  // Shows the window, saves its picture and gives it back.
  static QImage Capture(QWidget& window, const QString& name) {
    return testing_support::SaveScreenshot(window, QStringLiteral(SCREENSHOT_FOLDER), name);
  }

  // The bitmap (or the part of it that no control covers) shows at (x, y) of the window.
  static void ExpectBitmapAt(const QImage& shot, int32_t bitmap, int x, int y, QRect part = {}) {
    QImage expected = LoadSkinBitmap(bitmap);
    ASSERT_FALSE(expected.isNull()) << bitmap;
    if (part.isNull()) part = expected.rect();
    EXPECT_EQ(shot.copy(part.translated(x, y)), expected.copy(part)) << bitmap;
  }
};

TEST_F(SkinScreenshotTest, FrameweaverMainWindowShowsEveryButtonAtItsPlace) {
  auto window = Window(1020, 690, 0x00F3F3F3);
  Panel(*window, {0, 0, 350, 690}, 183);
  auto* list = new QComboBox(window.get());  // stands where the scene fields will be
  list->setGeometry(400, 365, 227, 22);
  Buttons(*window, CSkinButtonBar::WindowTable(), MAIN_WINDOW);
  QImage shot = Capture(*window, QStringLiteral("frameweaver-main"));
  for (const Placed& b : MAIN_WINDOW) ExpectBitmapAt(shot, b.up, b.x, b.y);
  ExpectBitmapAt(shot, 183, 0, 0, QRect(0, 0, 350, 320));
}

TEST_F(SkinScreenshotTest, FrameweaverDialogsShowTheirPanelsAndButtons) {
  auto settings = Window(399, 146, 0x00F3F3F3);
  Panel(*settings, {0, 0, 399, 146}, 190);
  (new QComboBox(settings.get()))->setGeometry(150, 12, 230, 24);
  Buttons(*settings, CSkinButtonBar::DialogTable(),
          std::vector<Placed>{{0, 189, 188, 150, 100, 100, 30, ""}, {1, 179, 180, 150, 50, 44, 30, ""}});
  QImage shot = Capture(*settings, QStringLiteral("frameweaver-output-settings"));
  ExpectBitmapAt(shot, 189, 150, 100);
  ExpectBitmapAt(shot, 190, 0, 0, QRect(0, 0, 140, 146));

  auto environment = Window(328, 245, 0x00F3F3F3);
  Panel(*environment, {0, 0, 328, 245}, 207);
  (new QLineEdit(environment.get()))->setGeometry(14, 58, 255, 24);
  Buttons(*environment, CSkinButtonBar::DialogTable(),
          std::vector<Placed>{{0, 189, 188, 170, 200, 100, 30, ""}, {1, 178, 177, 275, 55, 44, 30, ""}, {2, 205, 206, 40, 200, 100, 30, ""}});
  shot = Capture(*environment, QStringLiteral("frameweaver-environment"));
  ExpectBitmapAt(shot, 205, 40, 200);

  auto wizard = Window(1015, 392, 0x00F3F3F3);
  Panel(*wizard, {0, 0, 1015, 392}, 197);
  Buttons(*wizard, CSkinButtonBar::DialogTable(),
          std::vector<Placed>{{0, 192, 191, 10, 350, 100, 30, ""}, {1, 193, 194, 120, 350, 100, 30, ""}, {2, 196, 195, 230, 350, 100, 30, ""}});
  shot = Capture(*wizard, QStringLiteral("frameweaver-wizard"));
  ExpectBitmapAt(shot, 196, 230, 350);
  ExpectBitmapAt(shot, 197, 0, 0, QRect(0, 0, 1015, 48));

  auto qr = Window(433, 234, 0x00F3F3F3);
  Panel(*qr, {0, 0, 433, 234}, 202);
  Buttons(*qr, CSkinButtonBar::DialogTable(), std::vector<Placed>{{0, 192, 191, 150, 195, 100, 30, ""}});
  shot = Capture(*qr, QStringLiteral("frameweaver-qr"));
  ExpectBitmapAt(shot, 202, 0, 0, QRect(0, 0, 433, 190));
}

TEST_F(SkinScreenshotTest, TonesmithButtonsCarryTheirCaptions) {
  auto window = Window(563, 400, 0x0086B383);  // RGB(131, 179, 134)
  Buttons(*window, CSkinButtonBar::WindowTable(), TONESMITH);
  QImage shot = Capture(*window, QStringLiteral("tonesmith-main"));
  // The caption is drawn over the face: the button differs from its bitmap only there.
  QImage face = LoadSkinBitmap(129);
  QImage button = shot.copy(450, 360, 103, 30);
  EXPECT_NE(button, face);
  EXPECT_EQ(button.copy(90, 0, 13, 30), face.copy(90, 0, 13, 30));
}

}  // namespace
