// The picture box and the wizard's thumbnails show a photo stored in any of the eight EXIF
// orientations as the upright picture (made by ImageMagick and exiftool).

#include <gtest/gtest.h>

#include <QWidget>

#include <cstdlib>
#include <memory>

#include "common/skin/SkinStatic.h"
#include "frameweaver/ui/PictureBox.h"
#include "frameweaver/ui/ThumbnailStrip.h"
#include "platform/ui/RecordingUi.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/TempFolder.h"

namespace {

// The upright PNG is drawn first in a picture box and in a thumbnail cell, and both drawings are
// kept as references. Each of the eight photos is then loaded into the same box and cell, and its
// drawing is compared with the reference by mean colour difference. The sides are unequal, so a
// photo left on its side would also have the wrong shape.
constexpr int32_t PHOTO_W = 80, PHOTO_H = 60;
constexpr int CELL = 125;
// JPEG noise of the quality-95 photos; a picture on its side or mirrored is far off.
constexpr double SAME_PICTURE_DIFFERENCE = 3.0;

// The mean is taken over pixels and three channels: one channel off by 9 everywhere gives 9 / 3 =
// 3.0, which already misses the limit. Unequal sizes or a null image give 255, the largest
// difference possible.
double MeanDifference(const QImage& a, const QImage& b) {
  EXPECT_EQ(a.size(), b.size());
  if (a.size() != b.size() || a.isNull()) return 255;
  double total = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  }
  return total / (3.0 * a.width() * a.height());
}

TEST(PhotoOrientationViewsTest, PictureBoxAndThumbnailShowEveryOrientationUpright) {
  testing_support::EnsureQtApplication();
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);
  testing_support::TempFolder folder;
  testing_support::WriteOrientedPhotos(folder, testing_support::UprightPhoto(PHOTO_W, PHOTO_H), PHOTO_W, PHOTO_H);

  QWidget window;
  window.resize(200, 200);
  window.show();
  // The window owns the host as its Qt parent, so it isn't deleted here.
  auto* host = new CSkinStatic(&window);
  CPictureBox boxes;
  int32_t box = boxes.Create(*host, {0, 0, 100, 100}, folder.File("upright.png"), true);
  QImage boxUpright = host->grab().toImage();
  CThumbnailStrip strip;
  strip.resize(8 * CELL, 2 * CELL);
  strip.show();
  strip.SetPicture(0, 0, folder.File("upright.png"));
  // Only the first cell is cut out of the 1000 x 250 strip, as the others stay empty.
  QImage cellUpright = strip.grab().toImage().copy(0, 0, CELL, CELL);

  for (int orientation = 1; orientation <= 8; ++orientation) {
    std::string photo = folder.File("o" + std::to_string(orientation) + ".jpg");
    boxes.Load(box, photo);
    EXPECT_LT(MeanDifference(host->grab().toImage(), boxUpright), SAME_PICTURE_DIFFERENCE) << orientation;
    strip.SetPicture(0, 0, photo);
    EXPECT_LT(MeanDifference(strip.grab().toImage().copy(0, 0, CELL, CELL), cellUpright), SAME_PICTURE_DIFFERENCE)
        << orientation;
  }
  EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
