#pragma once
// Reading our QR codes back with zbarimg, a decoder nobody here wrote.

#include <gtest/gtest.h>

#include <string>

#include "common/FileUtil.h"
#include "frameweaver/server/QrEncoder.h"
#include "frameweaver/server/QrPicture.h"
#include "tests/support/QrCodeFile.h"

namespace qr_test {

// LENGTH lower-case letters, a to z and again: a text of byte mode.
inline std::string LowerLetters(size_t length) {
  std::string text;
  for (size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

// The encoder's symbol at a whole number of pixels per module with a quiet zone of four.
inline QrPicture SymbolPicture(const QrEncoder& encoder, int pixelsPerModule = 4) {
  int side = (encoder.Size() + 8) * pixelsPerModule;
  QrPicture picture(side, side);
  picture.Fill(QR_WHITE);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      int mx = x / pixelsPerModule - 4;
      int my = y / pixelsPerModule - 4;
      if (mx >= 0 && my >= 0 && mx < encoder.Size() && my < encoder.Size() && encoder.IsDark(mx, my)) {
        picture.Set(x, y, QR_BLACK);
      }
    }
  }
  return picture;
}

inline std::string DecodePicture(const QrPicture& picture, const std::string& pngPath) {
  auto png = EncodePicturePng(picture);
  EXPECT_TRUE(png.has_value());
  if (!png || !WriteFileQuiet(pngPath, *png)) return {};
  return testing_support::ReadQrCodeFile(pngPath);
}

}  // namespace qr_test
