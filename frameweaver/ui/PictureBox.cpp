#include "frameweaver/ui/PictureBox.h"

#include <QPainter>

#include "common/ClassMessage.h"
#include "common/skin/SkinDrawing.h"
#include "frameweaver/ui/PictureFile.h"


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
    PictureFileKind kind;
    box->picture = LoadPictureFile(path, &kind);
    if (kind == PictureFileKind::Unknown) ErrorMsg(0);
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
  if (box.fit) target = FitCentred(source.size(), QRectF(surface.rect()));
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
