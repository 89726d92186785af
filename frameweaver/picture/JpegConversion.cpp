// The offer to turn a BMP, GIF or PNG picture into the JPEG that scenes use.

#include "common/FileUtil.h"
#include "common/PathUtil.h"
#include "frameweaver/picture/PicturePreparation.h"
#include "platform/ui/Ui.h"

namespace {

struct ConversionOffer {
  const char* extension;
  const char* question;
};

constexpr ConversionOffer OFFERS[] = {
    {"bmp", "BMPファイルをJPGファイルに変換しますか？"},
    {"gif", "GIFファイルをJPGファイルに変換しますか？"},
    {"png", "PNGファイルをJPGファイルに変換しますか？"},
};

}  // namespace

bool ConfirmJpegConversion(std::string& path, std::string& extension) {
  const ConversionOffer* offer = nullptr;
  for (const ConversionOffer& candidate : OFFERS) {
    if (extension == candidate.extension) offer = &candidate;
  }
  if (!offer) return true;
  platform::Ui& ui = platform::CurrentUi();
  if (!ui.Question(offer->question)) return false;
  // The dialog starts on the picture's name with ".jpg", so that accepting it cannot put JPEG
  // bytes over the picture itself.
  auto chosen = ui.SaveFileDialog({"*.jpg", "Jpeg Sequence files|*.jpg|", StripExtension(path) + ".jpg"});
  if (!chosen) return false;

  std::vector<uint8_t> file;
  if (!ReadWholeFile(path, file)) return false;
  auto image = platform::DecodeImage(file);
  std::optional<std::vector<uint8_t>> jpeg;
  if (image) jpeg = platform::EncodeJpeg(image->pixels, image->width, image->height, 100);
  if (!jpeg) {
    ui.ShowMessage(path + "\n" + PICTURE_UNREADABLE_MESSAGE, platform::MessageStyle::Ok);
    return false;
  }
  if (!WriteWholeFile(chosen->path, *jpeg)) return false;
  path = chosen->path;
  extension = LowerExtension(path);
  return true;
}
