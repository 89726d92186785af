/*
 * Reads numbered bitmap files from a settable folder and turns decoded pixels into Qt images;
 * nothing is cached, so a new folder affects later loads only.
 */
#include "common/skin/SkinBitmaps.h"

#include <vector>

#include "common/FileUtil.h"
#include "common/PathUtil.h"

namespace {

// A function-local static is built on first use, so it is ready even for calls made during static
// initialisation.
std::string& Folder() {
  static std::string folder = "skin";
  return folder;
}

}  // namespace

void SetSkinFolder(const std::string& folder) { Folder() = folder; }

const std::string& SkinFolder() { return Folder(); }

QImage LoadSkinBitmap(int32_t number) {
  std::string path = JoinPath(Folder(), std::to_string(number) + ".bmp");
  std::vector<uint8_t> file;
  // A missing bitmap is not worth a message box per button: the button still works.
  if (!FileExists(path) || !ReadWholeFile(path, file)) return {};
  auto picture = platform::DecodeBmp(file);
  return picture ? ToQImage(*picture) : QImage();
}

QImage ToQImage(const platform::PixelImage& picture) {
  QImage image(picture.width, picture.height, QImage::Format_RGB32);
  for (int32_t y = 0; y < picture.height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    const uint32_t* source = picture.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(picture.width);
    for (int32_t x = 0; x < picture.width; ++x) {
      // Red sits in the low byte here but in the highest colour byte of a QRgb: 0x00112233 becomes
      // 0xFF332211.
      uint32_t value = source[x];
      line[x] = qRgb(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                     static_cast<int>((value >> 16) & 0xFF));
    }
  }
  return image;
}
