#pragma once
// The drawing of the QR dialog's view: the text's QR code at level M, scaled into the view
// inside a margin, on a white background, in an off-screen picture that painting copies.

#include <string>
#include <string_view>

#include "frameweaver/server/QrEncoder.h"
#include "frameweaver/server/QrPicture.h"

constexpr size_t QR_VIEW_MAX_TEXT = 1023;

// Fills the picture with the background, then draws the code of the text in the square of
// side min(width, height) - 2 x margin at (margin, margin); module column floor(x / scale)
// and row floor(y / scale), scale = side / modules, so modules may differ in width by one
// pixel. A side below zero beeps (1000 Hz, 200 ms) and draws nothing; a text that cannot be
// encoded leaves the picture plain. True when a code was drawn.
bool DrawQrCode(QrPicture& picture, int margin, uint32_t background, std::string_view text,
                QrEncoder& encoder);

class QrView {
 public:
  QrView(int width, int height, int margin, uint32_t background = QR_WHITE);

  // Keeps at most QR_VIEW_MAX_TEXT bytes of the text and redraws.
  void SetText(std::string_view text);

  const std::string& Text() const { return text_; }
  const QrPicture& Picture() const { return picture_; }
  int Margin() const { return margin_; }

 private:
  void Redraw();

  int margin_;
  uint32_t background_;
  std::string text_;
  QrPicture picture_;
  QrEncoder encoder_;
};
