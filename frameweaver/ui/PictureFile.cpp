/*
 * Reads a picture file into a QImage and works out where a picture goes inside an area. The
 * extension decides whether the file is read at all; its bytes then go to LoadPhoto, and every
 * failure ends in a null image.
 */
#include "frameweaver/ui/PictureFile.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "common/FileUtil.h"
#include "common/PathUtil.h"
#include "common/skin/SkinBitmaps.h"
#include "frameweaver/picture/PhotoLoading.h"

QImage LoadPictureFile(const std::string& path, PictureFileKind* kind, QSize drawnAtLeast, QSize* uprightSize) {
  bool known = IsPictureExtension(LowerExtension(path));
  // Set before the early returns, so a caller can tell an unknown extension from a missing or
  // broken file.
  if (kind != nullptr) *kind = known ? PictureFileKind::Known : PictureFileKind::Unknown;
  std::vector<uint8_t> file;
  // A missing picture is shown as none, as a missing sample picture is.
  if (!known || !FileExists(path) || !ReadWholeFile(path, file)) return {};
  // Upright and in sRGB, as the movies show it.
  platform::ImageSize atLeast{std::max(drawnAtLeast.width(), 0), std::max(drawnAtLeast.height(), 0)};
  auto picture = LoadPhoto(file, atLeast);
  if (!picture) return {};
  if (uprightSize != nullptr) {
    auto size = ReadUprightSize(file);
    *uprightSize = size ? QSize(size->width, size->height) : QSize(picture->width, picture->height);
  }
  return ToQImage(*picture);
}

QRectF FitCentred(QSizeF picture, const QRectF& area) {
  if (picture.isEmpty()) return {};
  // The smaller ratio keeps both sides inside: 400x200 in a 100x100 area gives 0.25, so 100x50
  // with 25 left above and below.
  double scale = std::min(area.width() / picture.width(), area.height() / picture.height());
  double width = picture.width() * scale;
  double height = picture.height() * scale;
  return {area.left() + (area.width() - width) / 2, area.top() + (area.height() - height) / 2, width, height};
}
