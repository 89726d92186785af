// Tonesmith under a real X server, driven with the real pointer and keyboard (xdotool): a
// library sound is loaded, its pitch changed and the result saved; the main window and the
// range dialog are kept as screenshots as X shows them. Skipped unless the program runs on
// the X11 platform plugin.

#include <QDir>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>

#include <filesystem>

#include "tests/common/WaveFixtures.h"
#include "tests/support/Xdotool.h"
#include "tests/tonesmith/ui/TonesmithWindowFixture.h"
#include "tonesmith/ui/SliderValueDlg.h"

namespace {

using testing_support::NativeOf;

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

}  // namespace
