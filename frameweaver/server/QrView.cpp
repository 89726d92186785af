#include "frameweaver/server/QrView.h"

#include <algorithm>

#include "platform/ui/Ui.h"

bool DrawQrCode(QrPicture& picture, int margin, uint32_t background, std::string_view text,
                QrEncoder& encoder) {
  picture.Fill(background);
  // An empty view would otherwise make Encode read up to a terminating zero.
  if (text.empty() || margin < 0) return false;
  if (!encoder.Encode(QR_LEVEL_M, 0, true, -1, text.data(), static_cast<int>(text.size()))) return false;
  int side = std::min(picture.width, picture.height) - 2 * margin;
  if (side < 0) {
    platform::CurrentUi().Beep(1000, 200);
    return false;
  }
  int modules = encoder.Size();
  for (int y = 0; y < side; ++y) {
    // x / (side / modules), floored, computed exactly in integers.
    int row = y * modules / side;
    for (int x = 0; x < side; ++x) {
      if (encoder.IsDark(x * modules / side, row)) picture.Set(margin + x, margin + y, QR_BLACK);
    }
  }
  return true;
}

QrView::QrView(int width, int height, int margin, uint32_t background)
    : margin_(margin), background_(background), picture_(std::max(width, 0), std::max(height, 0)) {
  picture_.Fill(background_);
}

void QrView::SetText(std::string_view text) {
  text_.assign(text.substr(0, QR_VIEW_MAX_TEXT));
  Redraw();
}

void QrView::Redraw() { DrawQrCode(picture_, margin_, background_, text_, encoder_); }
