/*
 * Keeps a picture and a short text for each cell of a grid, paints them, and turns mouse and drop
 * positions back into cell numbers. The setters store into a cell and schedule a repaint of that
 * cell alone; paintEvent later draws what is stored. Input events find their cell with CellAt and
 * go out through the callbacks given to SetCallbacks; an empty callback is skipped.
 */
#include "frameweaver/ui/ThumbnailStrip.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include "common/FixedText.h"
#include "common/skin/SkinDrawing.h"
#include "frameweaver/ui/PictureFile.h"
#include "platform/qt/QtText.h"

namespace {

// The first local file of a drag, or nothing for drags of anything else.
std::optional<QString> DroppedFile(const QMimeData* data) {
  // Only the first URL counts: a drag of three files yields the first, and a web address in front
  // yields nothing even if a local file follows.
  if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) return std::nullopt;
  const QUrl url = data->urls().front();
  if (!url.isLocalFile()) return std::nullopt;
  return url.toLocalFile();
}

}  // namespace

CThumbnailStrip::CThumbnailStrip(QWidget* parent) : QWidget(parent) {
  setAcceptDrops(true);
  // Qt no longer clears the background, so paintEvent has to fill every pixel; its cells meet
  // without gaps because one cell's right bound is the next one's left.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CThumbnailStrip::SetCallbacks(CellCallback leftClicked, CellCallback rightClicked, DropCallback fileDropped) {
  leftClicked_ = std::move(leftClicked);
  rightClicked_ = std::move(rightClicked);
  fileDropped_ = std::move(fileDropped);
}

void CThumbnailStrip::SetPicture(int row, int column, const std::string& path) {
  // A phone photo is decoded no larger than its cell needs; the strip is as big as its dialog.
  QSize cell = CellRect(row, column).size();
  At(row, column).picture = path.empty() ? QImage() : LoadPictureFile(path, nullptr, cell);
  update(CellRect(row, column));
}

void CThumbnailStrip::SetText(int row, int column, const std::string& text) {
  char field[MAX_TEXT_BYTES + 1];
  SetFixedText(field, text);
  At(row, column).text = platform::ToQString(FixedText(field));
  update(CellRect(row, column));
}

// At a width of 1000, column 3 gets left 375 and right 500 and so covers x 375 to 499; QRect's
// corner points are inclusive, hence the - 1.
QRect CThumbnailStrip::CellRect(int row, int column) const {
  // Equal cells; the last row and column take the pixels a division leaves over.
  int left = width() * column / COLUMNS, right = width() * (column + 1) / COLUMNS;
  int top = height() * row / ROWS, bottom = height() * (row + 1) / ROWS;
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// The rect test comes first: it keeps the divisors from being zero and the results in range, as x
// = 999 of 1000 gives column 7. On false, row and column are left unchanged.
bool CThumbnailStrip::CellAt(QPoint point, int& row, int& column) const {
  if (!rect().contains(point)) return false;
  column = point.x() * COLUMNS / width();
  row = point.y() * ROWS / height();
  return true;
}

void CThumbnailStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setFont(SkinCaptionFont());
  for (int row = 0; row < ROWS; ++row) {
    for (int column = 0; column < COLUMNS; ++column) {
      const Cell& cell = At(row, column);
      QRect area = CellRect(row, column);
      painter.fillRect(area, QColor::fromRgb((row + column) % 2 == 0 ? EVEN_CELL : ODD_CELL));
      if (!cell.picture.isNull()) painter.drawImage(FitCentred(cell.picture.size(), QRectF(area)), cell.picture);
      if (!cell.text.isEmpty()) {
        painter.setPen(Qt::black);
        painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, cell.text);
      }
    }
  }
}

void CThumbnailStrip::mousePressEvent(QMouseEvent* event) {
  int row = 0, column = 0;
  if (!CellAt(event->position().toPoint(), row, column)) return;
  if (event->button() == Qt::LeftButton && leftClicked_) leftClicked_(row, column);
  if (event->button() == Qt::RightButton && rightClicked_) rightClicked_(row, column);
}

void CThumbnailStrip::dragEnterEvent(QDragEnterEvent* event) {
  if (fileDropped_ && DroppedFile(event->mimeData())) event->acceptProposedAction();
}

void CThumbnailStrip::dragMoveEvent(QDragMoveEvent* event) {
  if (fileDropped_ && DroppedFile(event->mimeData())) event->acceptProposedAction();
}

void CThumbnailStrip::dropEvent(QDropEvent* event) {
  auto file = DroppedFile(event->mimeData());
  int row = 0, column = 0;
  if (!fileDropped_ || !file || !CellAt(event->position().toPoint(), row, column)) return;
  event->acceptProposedAction();
  // When no program path comes back for the file, the drop ends without a callback.
  if (auto path = platform::ProgramPathOf(this, *file)) fileDropped_(row, column, *path);
}
