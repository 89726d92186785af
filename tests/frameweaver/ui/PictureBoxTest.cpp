// The picture preview box with small pictures of two colours (left half red, right half
// blue), written by our JPEG encoder, our BMP writer and Qt's PNG writer.

#include <gtest/gtest.h>

#include <QWidget>

#include <cstdlib>
#include <memory>
#include <vector>

#include "common/FileUtil.h"
#include "frameweaver/picture/RasterImage.h"
#include "frameweaver/ui/PictureBox.h"
#include "platform/image/ImageCodec.h"
#include "platform/ui/RecordingUi.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr int32_t WIDTH = 40;
constexpr int32_t HEIGHT = 20;
constexpr uint32_t RED = 0x000000FF;   // COLORREF
constexpr uint32_t BLUE = 0x00FF0000;

uint32_t Half(int32_t x) { return x < WIDTH / 2 ? RED : BLUE; }

class PictureBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::EnsureQtApplication();
    window_ = std::make_unique<QWidget>();
    window_->resize(300, 300);
    window_->show();
    host_ = new CSkinStatic(window_.get());

    std::vector<uint32_t> pixels(static_cast<size_t>(WIDTH) * HEIGHT);
    RasterImage raster;
    raster.Create(WIDTH, HEIGHT, 0);
    QImage qt(WIDTH, HEIGHT, QImage::Format_RGB32);
    for (int32_t y = 0; y < HEIGHT; ++y) {
      for (int32_t x = 0; x < WIDTH; ++x) {
        pixels[static_cast<size_t>(y) * WIDTH + static_cast<size_t>(x)] = Half(x);
        raster.SetPixel(x, y, Half(x));
        qt.setPixel(x, y, Half(x) == RED ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
      }
    }
    auto jpeg = platform::EncodeJpeg(pixels, WIDTH, HEIGHT, 100);
    ASSERT_TRUE(jpeg && WriteWholeFile(folder_.File("two.jpg"), *jpeg));
    ASSERT_TRUE(raster.SaveBmp(folder_.File("two.bmp")));
    ASSERT_TRUE(qt.save(QString::fromStdString(testing_support::NativeOf(folder_.File("two.png")))));
  }

  QImage Shown() const { return host_->grab().toImage(); }

  // Red or blue within JPEG noise, or white.
  static bool Near(QRgb pixel, int r, int g, int b) {
    return std::abs(qRed(pixel) - r) < 40 && std::abs(qGreen(pixel) - g) < 40 && std::abs(qBlue(pixel) - b) < 40;
  }
  static bool IsRed(QRgb p) { return Near(p, 255, 0, 0); }
  static bool IsBlue(QRgb p) { return Near(p, 0, 0, 255); }
  static bool IsWhite(QRgb p) { return p == qRgb(255, 255, 255); }

  testing_support::TempFolder folder_;
  platform::RecordingUi ui_;
  platform::ScopedUi scope_{ui_};
  std::unique_ptr<QWidget> window_;
  CSkinStatic* host_ = nullptr;
  CPictureBox boxes_;
};

// A 40 x 20 picture in a 100 x 100 area scales by 2.5 to 100 x 50, centred: white above
// and below, red on the left, blue on the right.
TEST_F(PictureBoxTest, FitScalesTheWholePictureIntoTheAreaCentred) {
  for (const char* name : {"two.jpg", "two.bmp", "two.png"}) {
    CPictureBox boxes;
    boxes.Create(*host_, {20, 30, 120, 130}, folder_.File(name), true);
    QImage shown = Shown();
    EXPECT_EQ(host_->geometry(), QRect(20, 30, 100, 100));
    EXPECT_TRUE(IsWhite(shown.pixel(50, 20))) << name;
    EXPECT_TRUE(IsWhite(shown.pixel(50, 80))) << name;
    EXPECT_TRUE(IsRed(shown.pixel(3, 27))) << name;
    EXPECT_TRUE(IsRed(shown.pixel(45, 72))) << name;
    EXPECT_TRUE(IsBlue(shown.pixel(55, 27))) << name;
    EXPECT_TRUE(IsBlue(shown.pixel(96, 72))) << name;
  }
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(PictureBoxTest, UnfittedPictureSitsAtItsOwnSizeInTheTopLeftCorner) {
  boxes_.Create(*host_, {0, 0, 100, 100}, folder_.File("two.bmp"), false);
  QImage shown = Shown();
  EXPECT_TRUE(IsRed(shown.pixel(5, 5)));
  EXPECT_TRUE(IsBlue(shown.pixel(35, 15)));
  EXPECT_TRUE(IsWhite(shown.pixel(45, 5)));
  EXPECT_TRUE(IsWhite(shown.pixel(5, 25)));
}

TEST_F(PictureBoxTest, SourceRectangleShowsOnlyThatPart) {
  int32_t box = boxes_.Create(*host_, {0, 0, 100, 100}, folder_.File("two.bmp"), true);
  boxes_.SetSourceRect(box, {20, 0, 40, 20});  // the blue half, square: it fills the area
  QImage shown = Shown();
  for (QPoint p : {QPoint(2, 2), QPoint(50, 50), QPoint(97, 97)}) EXPECT_TRUE(IsBlue(shown.pixel(p))) << p.x();
}

TEST_F(PictureBoxTest, UnknownExtensionShowsTheMessageAndLeavesTheBoxEmpty) {
  int32_t box = boxes_.Create(*host_, {0, 0, 100, 100}, folder_.File("two.bmp"), true);
  folder_.WriteText("two.txt", "not a picture");
  boxes_.Load(box, folder_.File("two.txt"));
  EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{"CPictureBox::ErrorMsg"});
  QImage blank(100, 100, QImage::Format_RGB32);
  blank.fill(Qt::white);
  EXPECT_EQ(Shown().convertToFormat(QImage::Format_RGB32), blank);
}

// An empty path, a missing file and a file that does not decode all leave the box white
// without a message.
TEST_F(PictureBoxTest, NothingToShowLeavesTheBoxWhite) {
  folder_.WriteText("broken.jpg", "not a jpeg");
  QImage blank(100, 100, QImage::Format_RGB32);
  blank.fill(Qt::white);
  int32_t box = boxes_.Create(*host_, {0, 0, 100, 100}, folder_.File("two.bmp"), true);
  for (const std::string& path : {std::string(), folder_.File("gone.jpg"), folder_.File("broken.jpg")}) {
    boxes_.Load(box, folder_.File("two.bmp"));
    boxes_.Load(box, path);
    EXPECT_EQ(Shown().convertToFormat(QImage::Format_RGB32), blank) << path;
  }
  EXPECT_TRUE(ui_.messages.empty());
}

// A big JPEG is held no larger than the box draws it, and decoded again, sharper, when it is
// shown at its own size or a small part of it fills the box.
TEST_F(PictureBoxTest, BigPictureIsHeldAtTheSizeItIsDrawn) {
  constexpr int32_t BIG_WIDTH = 1600;
  constexpr int32_t BIG_HEIGHT = 800;
  std::vector<uint32_t> pixels(static_cast<size_t>(BIG_WIDTH) * BIG_HEIGHT);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<int32_t>(i % BIG_WIDTH) < BIG_WIDTH / 2 ? RED : BLUE;
  auto jpeg = platform::EncodeJpeg(pixels, BIG_WIDTH, BIG_HEIGHT, 90);
  ASSERT_TRUE(jpeg && WriteWholeFile(folder_.File("big.jpg"), *jpeg));

  int32_t box = boxes_.Create(*host_, {0, 0, 100, 100}, folder_.File("big.jpg"), true);
  QSize held = boxes_.DecodedSize(box);
  EXPECT_GE(held.width(), 100);
  EXPECT_LE(held.width(), 2 * 100);
  QImage shown = Shown();
  EXPECT_TRUE(IsWhite(shown.pixel(50, 20)));
  EXPECT_TRUE(IsRed(shown.pixel(3, 27)));
  EXPECT_TRUE(IsBlue(shown.pixel(96, 72)));

  // The last 10 x 10 pixels fill the box: drawn ten times their size, they need the whole decode.
  boxes_.SetSourceRect(box, {BIG_WIDTH - 10, BIG_HEIGHT - 10, BIG_WIDTH, BIG_HEIGHT});
  EXPECT_EQ(boxes_.DecodedSize(box), QSize(BIG_WIDTH, BIG_HEIGHT));
  EXPECT_TRUE(IsBlue(Shown().pixel(50, 50)));

  boxes_.Load(box, folder_.File("big.jpg"));
  boxes_.SetSourceRect(box, {});
  boxes_.SetFit(box, false);
  EXPECT_EQ(boxes_.DecodedSize(box), QSize(BIG_WIDTH, BIG_HEIGHT));
  shown = Shown();
  EXPECT_TRUE(IsRed(shown.pixel(5, 5)));
  EXPECT_TRUE(IsRed(shown.pixel(95, 95)));
}

TEST_F(PictureBoxTest, AtMostSixBoxes) {
  std::vector<std::unique_ptr<CSkinStatic>> hosts;
  for (int i = 0; i < CPictureBox::MAX_BOXES; ++i) {
    hosts.push_back(std::make_unique<CSkinStatic>(window_.get()));
    EXPECT_EQ(boxes_.Create(*hosts.back(), {0, 0, 10, 10}, "", true), i);
  }
  EXPECT_EQ(boxes_.Create(*host_, {0, 0, 10, 10}, "", true), -1);
}

}  // namespace
