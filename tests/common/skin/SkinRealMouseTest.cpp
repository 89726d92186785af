// A skin button under a real X server, pressed, left and released with the real pointer
// (xdotool), so the platform's own grab and leave events are what the button sees.
// Skipped unless the program runs on the X11 platform plugin.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QtTest>

#include <vector>

#include "tests/common/skin/SkinTestWindow.h"
#include "tests/support/Xdotool.h"

namespace {

class SkinRealMouseTest : public SkinTestWindow {
 protected:
  static void Pointer(const QStringList& arguments) { testing_support::RunXdotool(arguments); }
  static QStringList MoveTo(QPoint global) {
    return {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())};
  }
};

TEST_F(SkinRealMouseTest, PressLeaveAndReleaseWithTheRealPointer) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs an X server";
  std::vector<int32_t> presses, releases;
  auto* host = new CSkinStatic(window_.get());
  CSkinButtonBar& table = CSkinButtonBar::DialogTable();
  table.Create([&](int32_t i) { presses.push_back(i); }, [&](int32_t i) { releases.push_back(i); },
               {host, {10, 10, 113, 40}, "     再  生", 129, 130, 4});
  window_->move(0, 0);
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  QPoint inside = host->mapToGlobal(QPoint(50, 15));
  QPoint outside = host->mapToGlobal(QPoint(250, 120));

  Pointer(MoveTo(inside));
  Pointer({QStringLiteral("mousedown"), QStringLiteral("1")});
  EXPECT_EQ(presses, std::vector<int32_t>{4});
  EXPECT_TRUE(table.IsPressed(4));
  Pointer(MoveTo(outside));
  EXPECT_FALSE(table.IsPressed(4));
  EXPECT_EQ(releases, std::vector<int32_t>{4});
  Pointer({QStringLiteral("mouseup"), QStringLiteral("1")});
  EXPECT_EQ(presses, std::vector<int32_t>{4});
  EXPECT_EQ(releases, std::vector<int32_t>{4});

  // A plain click afterwards runs the command once more and ends up.
  Pointer(MoveTo(inside));
  Pointer({QStringLiteral("click"), QStringLiteral("1")});
  EXPECT_EQ(presses, (std::vector<int32_t>{4, 4}));
  EXPECT_EQ(releases, (std::vector<int32_t>{4, 4}));
  EXPECT_FALSE(table.IsPressed(4));
}

}  // namespace
