#pragma once
// QR codes in picture files read back by zbarimg, a reader nobody here wrote.

#include <string>

namespace testing_support {

// What zbarimg prints for the picture file (UTF-8), without its final line break; empty when
// it finds no code.
std::string ReadQrCodeFile(const std::string& picturePath);

}  // namespace testing_support
