/*
 * Saves an enlarged copy of a picture as a PNG in a temporary folder and has ReadQrCodeFile read
 * it before the folder object goes out of scope.
 */
#include "tests/support/QrCodeReader.h"

#include <gtest/gtest.h>

#include <QString>

#include "tests/support/QrCodeFile.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace testing_support {

std::string ReadQrCode(const QImage& picture) {
  TempFolder folder;
  std::string png = NativeOf(folder.File("code.png"));
  QImage enlarged = picture.scaled(picture.width() * 4, picture.height() * 4);
  EXPECT_TRUE(enlarged.save(QString::fromStdString(png)));
  return ReadQrCodeFile(png);
}

}  // namespace testing_support
