#pragma once
// QR codes on the screen read back by zbarimg, a reader nobody here wrote.

#include <QImage>

#include <string>

namespace testing_support {

// The text zbarimg reads from the picture, enlarged four times first as a phone held close
// sees it; without its final line break, and empty when nothing could be read.
std::string ReadQrCode(const QImage& picture);

}  // namespace testing_support
