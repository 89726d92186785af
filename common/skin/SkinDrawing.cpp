#include "common/skin/SkinDrawing.h"

QColor ColorOf(uint32_t colorref) {
  return QColor(static_cast<int>(colorref & 0xFF), static_cast<int>((colorref >> 8) & 0xFF),
                static_cast<int>((colorref >> 16) & 0xFF));
}

QFont SkinCaptionFont() {
  // Half-width blanks as wide as half a character centre the blank-led captions.
  QFont font(QStringLiteral("IPAGothic"));
  font.setPixelSize(12);
  font.setBold(true);
  return font;
}
