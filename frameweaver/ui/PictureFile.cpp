#include "frameweaver/ui/PictureFile.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "common/FileUtil.h"
#include "common/PathUtil.h"
#include "common/skin/SkinBitmaps.h"
#include "platform/image/ImageCodec.h"

namespace {

using Decoder = std::optional<platform::PixelImage> (*)(std::span<const uint8_t>, std::string*);

Decoder DecoderFor(const std::string& extension) {
  if (extension == "jpg" || extension == "jpeg") return &platform::DecodeJpeg;
  if (extension == "bmp") return &platform::DecodeBmp;
  if (extension == "png") return &platform::DecodePng;
  if (extension == "gif") return &platform::DecodeGif;
  return nullptr;
}

}  // namespace

QImage LoadPictureFile(const std::string& path, PictureFileKind* kind) {
  Decoder decode = DecoderFor(LowerExtension(path));
  if (kind != nullptr) *kind = decode != nullptr ? PictureFileKind::Known : PictureFileKind::Unknown;
  std::vector<uint8_t> file;
  // A missing picture is shown as none, as a missing sample picture is.
  if (decode == nullptr || !FileExists(path) || !ReadWholeFile(path, file)) return {};
  auto picture = decode(file, nullptr);
  return picture ? ToQImage(*picture) : QImage();
}

QRectF FitCentred(QSizeF picture, const QRectF& area) {
  if (picture.isEmpty()) return {};
  double scale = std::min(area.width() / picture.width(), area.height() / picture.height());
  double width = picture.width() * scale;
  double height = picture.height() * scale;
  return {area.left() + (area.width() - width) / 2, area.top() + (area.height() - height) / 2, width, height};
}
