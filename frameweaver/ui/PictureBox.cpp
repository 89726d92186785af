/*
 * Decodes picture files and paints them on off-screen surfaces, one per numbered box, which are
 * then copied to the controls. Load, SetFit and SetSourceRect share one path: change the box's
 * state, let EnsureSharpEnough decode again if the held picture has become too small, then Draw
 * and Show. Parts are given in the file's own pixels, while the held picture may be smaller, so
 * Draw converts between the two.
 */
#include "frameweaver/ui/PictureBox.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "common/ClassMessage.h"
#include "common/skin/SkinDrawing.h"
#include "frameweaver/ui/PictureFile.h"


void CPictureBox::ErrorMsg(int code) { ShowClassMessage("CPictureBox::ErrorMsg", {}, code); }

int32_t CPictureBox::Create(CSkinStatic& host, const SkinRect& area, const std::string& path, bool fit) {
  if (count_ >= MAX_BOXES) return -1;
  // Numbers are handed out in order and a single box is never given back; only Free makes room
  // again.
  int32_t index = count_++;
  Box& box = boxes_[static_cast<size_t>(index)];
  box.surface = std::make_unique<COffScreenPicture>();
  box.surface->Create(host, area, {});
  box.fit = fit;
  Load(index, path);
  return index;
}

// Gives null for a number Create has not handed out, which makes the public methods ignore such a
// box.
CPictureBox::Box* CPictureBox::At(int32_t box) {
  if (box < 0 || box >= count_) return nullptr;
  return &boxes_[static_cast<size_t>(box)];
}

const CPictureBox::Box* CPictureBox::At(int32_t box) const { return const_cast<CPictureBox*>(this)->At(box); }

QSize CPictureBox::DecodedSize(int32_t index) const {
  const Box* box = At(index);
  return box != nullptr ? box->picture.size() : QSize();
}

void CPictureBox::Load(int32_t index, const std::string& path) {
  Box* box = At(index);
  if (box == nullptr) return;
  box->path.clear();
  box->picture = QImage();
  if (!path.empty()) {
    PictureFileKind kind;
    box->path = path;
    // Fitted, it is drawn no larger than the box; a part of it is made sharper below.
    QSize drawnAtLeast = box->fit ? box->surface->Surface().size() : QSize();
    // fileSize is written only when the decode succeeds. After a failure it still holds its
    // earlier value, so it must be used only after checking that picture is not null.
    box->picture = LoadPictureFile(path, &kind, drawnAtLeast, &box->fileSize);
    if (kind == PictureFileKind::Unknown) ErrorMsg(0);
    EnsureSharpEnough(*box);
  }
  Draw(*box);
  box->surface->Show();
}

void CPictureBox::SetFit(int32_t index, bool fit) {
  if (Box* box = At(index)) {
    box->fit = fit;
    EnsureSharpEnough(*box);
    Draw(*box);
    box->surface->Show();
  }
}

void CPictureBox::SetSourceRect(int32_t index, const SourceRect& part) {
  if (Box* box = At(index)) {
    box->part = part;
    EnsureSharpEnough(*box);
    Draw(*box);
    box->surface->Show();
  }
}

QRect CPictureBox::ShownPart(const Box& box) {
  QRect source(QPoint(0, 0), box.fileSize);
  if (!box.part.IsWhole()) {
    // right and bottom are exclusive, but QRect takes its second corner as inclusive, hence the -
    // 1: left 10 and right 20 cover pixels 10 to 19, a width of 10. The intersection cuts off what
    // lies outside the picture.
    source &= QRect(QPoint(box.part.left, box.part.top), QPoint(box.part.right - 1, box.part.bottom - 1));
  }
  return source;
}

void CPictureBox::EnsureSharpEnough(Box& box) {
  if (box.picture.isNull() || box.picture.size() == box.fileSize) return;
  QRect part = ShownPart(box);
  if (part.isEmpty()) return;
  // The scale at which the part is drawn, 1 at its own size; the whole picture at that scale
  // is what the decode must cover.
  double scale = 1;
  if (box.fit) {
    QSizeF drawn = FitCentred(part.size(), QRectF(box.surface->Surface().rect())).size();
    // Example: a 1000x750 part of a 4000x3000 file in a 400x300 box is drawn at 0.4, so the whole
    // picture is needed at 1600x1200. The scale stops at 1 because the file has no finer detail to
    // decode.
    scale = std::min(1.0, drawn.width() / part.width());
  }
  QSize needed(static_cast<int>(std::ceil(box.fileSize.width() * scale)),
               static_cast<int>(std::ceil(box.fileSize.height() * scale)));
  if (box.picture.width() >= needed.width() && box.picture.height() >= needed.height()) return;
  QImage sharper = LoadPictureFile(box.path, nullptr, needed);
  // A file changed or gone since keeps the picture already shown.
  if (!sharper.isNull()) box.picture = sharper;
}

void CPictureBox::Draw(Box& box) {
  QImage& surface = box.surface->Surface();
  if (surface.isNull()) return;
  surface.fill(ColorOf(BACKGROUND));
  if (box.picture.isNull()) return;
  QRect source = ShownPart(box);
  if (source.isEmpty()) return;
  QRectF target(0, 0, source.width(), source.height());
  if (box.fit) target = FitCentred(source.size(), QRectF(surface.rect()));
  // The part is in the picture's own pixels; the held picture may be smaller.
  double sx = static_cast<double>(box.picture.width()) / box.fileSize.width();
  double sy = static_cast<double>(box.picture.height()) / box.fileSize.height();
  // With a 1600x1200 picture held for a 4000x3000 file both factors are 0.4, so a part starting at
  // (1000, 750) is read from (400, 300).
  QRectF held(source.x() * sx, source.y() * sy, source.width() * sx, source.height() * sy);
  QPainter painter(&surface);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, box.picture, held);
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
  // From here At refuses the old numbers, and Create starts again at 0.
  count_ = 0;
}
