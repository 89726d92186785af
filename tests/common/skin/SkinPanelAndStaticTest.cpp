// Frameweaver's panels and the control's file drop.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <vector>

#include "common/skin/SkinBitmaps.h"
#include "common/skin/SkinPanelTable.h"
#include "platform/ui/RecordingUi.h"
#include "tests/common/skin/SkinTestWindow.h"
#include "tests/support/TempFolder.h"

namespace {

// Runs the base SetUp first and shows window_ afterwards, so panels are created in a visible
// window. ui_ records the messages and must stay declared above scope_, which is built from it.
class SkinPanelTest : public SkinTestWindow {
 protected:
  void SetUp() override {
    SkinTestWindow::SetUp();
    window_->show();
  }

  platform::RecordingUi ui_;
  platform::ScopedUi scope_{ui_};
};

TEST_F(SkinPanelTest, PanelShowsItsBitmapAndOnlyTheLastOneCanBeRemoved) {
  CSkinPanelTable& panels = CSkinPanelTable::Instance();
  auto* first = new CSkinStatic(window_.get());
  auto* second = new CSkinStatic(window_.get());
  ASSERT_TRUE(panels.Create(*first, {0, 0, 399, 146}, 190));
  // Add returns the new panel's index, 1 after the 0 that Create filled. The rectangle ends at
  // 395, so the height is 395 - 150 = 245.
  EXPECT_EQ(panels.Add(*second, {0, 150, 328, 395}, 207), 1);
  EXPECT_EQ(first->grab().toImage().convertToFormat(QImage::Format_RGB32), LoadSkinBitmap(190));
  EXPECT_EQ(second->geometry(), QRect(0, 150, 328, 245));

  // Panel 0 is not the last one, so the call shows a message and removes nothing. Removing 1 then
  // works without a second message.
  panels.Remove(0);
  EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{"error bg"});
  EXPECT_EQ(panels.Count(), 2);
  panels.Remove(1);
  EXPECT_EQ(panels.Count(), 1);
  EXPECT_EQ(ui_.MessageTexts().size(), 1u);
}

TEST_F(SkinPanelTest, CreatingTheFirstPanelEmptiesTheTable) {
  CSkinPanelTable& panels = CSkinPanelTable::Instance();
  auto* host = new CSkinStatic(window_.get());
  panels.Create(*host, {0, 0, 10, 10}, 190);
  panels.Add(*host, {0, 0, 10, 10}, 190);
  // Two panels are in the table by now; Create starts over and leaves just its own.
  panels.Create(*host, {0, 0, 10, 10}, 207);
  EXPECT_EQ(panels.Count(), 1);
}

// One dropped file reaches the callback as a program path; several at once, none.
TEST_F(SkinPanelTest, ControlPassesOnExactlyOneDroppedFile) {
  testing_support::TempFolder folder;
  folder.WriteText("写真.jpg", "x");
  folder.WriteText("b.jpg", "x");
  CSkinStatic control(window_.get());
  std::vector<std::string> dropped;
  // The callback gets this number back with each path.
  control.SetUserValue(3);
  control.SetFileDroppedCallback([&](const std::string& path, int32_t user) {
    EXPECT_EQ(user, 3);
    dropped.push_back(path);
  });
  // Sends the drag enter before the drop, as Qt does. The enter is accepted for two files as well;
  // the number of files is judged at the drop. The events hold only a pointer to data, which
  // outlives both.
  auto drop = [&](const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&control, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&control, &event);
  };
  // The URL carries the native form of the path, but the callback must deliver the program's form,
  // and the non-ASCII name shows whether that conversion works.
  QUrl one = QUrl::fromLocalFile(QString::fromStdString(testing_support::NativeOf(folder.File("写真.jpg"))));
  QUrl two = QUrl::fromLocalFile(QString::fromStdString(testing_support::NativeOf(folder.File("b.jpg"))));
  drop({one, two});
  EXPECT_TRUE(dropped.empty());
  // Comes after the refused drop, so it also shows that the control still takes files afterwards.
  drop({one});
  EXPECT_EQ(dropped, std::vector<std::string>{folder.File("写真.jpg")});
}

}  // namespace
