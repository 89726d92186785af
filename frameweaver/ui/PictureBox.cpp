#include "frameweaver/ui/PictureBox.h"

#include <QPainter>

#include <algorithm>
#include <optional>
#include <vector>

#include "common/ClassMessage.h"
#include "common/FileUtil.h"
#include "common/PathUtil.h"
#include "common/skin/SkinBitmaps.h"
#include "common/skin/SkinDrawing.h"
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

void CPictureBox::ErrorMsg(int code) { ShowClassMessage("CPictureBox::ErrorMsg", {}, code); }

int32_t CPictureBox::Create(CSkinStatic& host, const SkinRect& area, const std::string& path, bool fit) {
  if (count_ >= MAX_BOXES) return -1;
  int32_t index = count_++;
  Box& box = boxes_[static_cast<size_t>(index)];
  box.surface = std::make_unique<COffScreenPicture>();
  box.surface->Create(host, area, {});
  box.fit = fit;
  Load(index, path);
  return index;
}

CPictureBox::Box* CPictureBox::At(int32_t box) {
  if (box < 0 || box >= count_) return nullptr;
  return &boxes_[static_cast<size_t>(box)];
}

void CPictureBox::Load(int32_t index, const std::string& path) {
  Box* box = At(index);
  if (box == nullptr) return;
  box->picture = QImage();
  if (!path.empty()) {
    Decoder decode = DecoderFor(LowerExtension(path));
    if (decode == nullptr) {
      ErrorMsg(0);
    } else {
      std::vector<uint8_t> file;
      // A missing picture leaves the preview empty, as a missing sample picture does.
      if (FileExists(path) && ReadWholeFile(path, file)) {
        if (auto picture = decode(file, nullptr)) box->picture = ToQImage(*picture);
      }
    }
  }
  Draw(*box);
  box->surface->Show();
}

void CPictureBox::SetFit(int32_t index, bool fit) {
  if (Box* box = At(index)) {
    box->fit = fit;
    Draw(*box);
    box->surface->Show();
  }
}

void CPictureBox::SetSourceRect(int32_t index, const SourceRect& part) {
  if (Box* box = At(index)) {
    box->part = part;
    Draw(*box);
    box->surface->Show();
  }
}

void CPictureBox::Draw(Box& box) {
  QImage& surface = box.surface->Surface();
  if (surface.isNull()) return;
  surface.fill(ColorOf(BACKGROUND));
  if (box.picture.isNull()) return;
  QRect source = box.picture.rect();
  if (!box.part.IsWhole()) {
    source &= QRect(QPoint(box.part.left, box.part.top), QPoint(box.part.right - 1, box.part.bottom - 1));
    if (source.isEmpty()) return;
  }
  QRectF target(0, 0, source.width(), source.height());
  if (box.fit) {
    double scale = std::min(static_cast<double>(surface.width()) / source.width(),
                            static_cast<double>(surface.height()) / source.height());
    double width = source.width() * scale;
    double height = source.height() * scale;
    target = QRectF((surface.width() - width) / 2, (surface.height() - height) / 2, width, height);
  }
  QPainter painter(&surface);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, box.picture, source);
}

void CPictureBox::RedrawAll() {
  for (int32_t i = 0; i < count_; ++i) {
    Box& box = boxes_[static_cast<size_t>(i)];
    Draw(box);
    box.surface->Show();
  }
}

void CPictureBox::Free() {
  for (int32_t i = 0; i < count_; ++i) boxes_[static_cast<size_t>(i)] = Box{};
  count_ = 0;
}
