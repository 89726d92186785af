#pragma once
// The wizard's thumbnail strip: 2 rows x 8 columns of equal cells on a chequerboard of two
// greens and reds, each with an optional picture (scaled to fit, centred) and an optional
// one-line text. Left and right clicks and files dropped from a file manager are reported
// with the cell they landed on.

#include <QImage>
#include <QWidget>

#include <array>
#include <functional>
#include <string>

class CThumbnailStrip : public QWidget {
 public:
  static constexpr int ROWS = 2;
  static constexpr int COLUMNS = 8;
  static constexpr int MAX_TEXT_BYTES = 7;
  static constexpr QRgb EVEN_CELL = 0xFF8FAF8F;  // RGB(143, 175, 143): row + column even
  static constexpr QRgb ODD_CELL = 0xFFAF8F8F;   // RGB(175, 143, 143)

  using CellCallback = std::function<void(int row, int column)>;
  using DropCallback = std::function<void(int row, int column, const std::string& path)>;

  explicit CThumbnailStrip(QWidget* parent = nullptr);

  void SetCallbacks(CellCallback leftClicked, CellCallback rightClicked, DropCallback fileDropped);

  // The picture of that file (the empty path or an unreadable file: none).
  void SetPicture(int row, int column, const std::string& path);
  // Code page 932, at most 7 bytes shown.
  void SetText(int row, int column, const std::string& text);

  // The cell under a point of the strip; false outside every cell.
  bool CellAt(QPoint point, int& row, int& column) const;
  QRect CellRect(int row, int column) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  struct Cell {
    QImage picture;
    QString text;
  };

  Cell& At(int row, int column) { return cells_[static_cast<size_t>(row * COLUMNS + column)]; }

  std::array<Cell, ROWS * COLUMNS> cells_;
  CellCallback leftClicked_;
  CellCallback rightClicked_;
  DropCallback fileDropped_;
};
