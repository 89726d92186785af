// PNG writing of a QR picture through the image library.

#include "frameweaver/server/QrPicture.h"
#include "platform/image/ImageCodec.h"

std::optional<std::vector<uint8_t>> EncodePicturePng(const QrPicture& picture) {
  return platform::EncodePng(picture.pixels, picture.width, picture.height);
}
