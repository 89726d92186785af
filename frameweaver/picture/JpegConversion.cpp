// The offer to turn a picture of another kind (BMP, GIF, PNG, HEIF/HEIC, AVIF, WebP) into the
// JPEG that scenes use.

#include "common/FileUtil.h"
#include "common/PathUtil.h"
#include "frameweaver/picture/PhotoLoading.h"
#include "frameweaver/picture/PicturePreparation.h"
#include "platform/ui/Ui.h"

bool ConfirmJpegConversion(std::string& path, std::string& extension) {
  const PictureKind* offer = nullptr;
  for (const PictureKind& kind : PictureKinds()) {
    if (extension == kind.extension && !IsJpegExtension(extension)) offer = &kind;
  }
  if (!offer) return true;
  platform::Ui& ui = platform::CurrentUi();
  if (!ui.Question(std::string(offer->name) + "ファイルをJPGファイルに変換しますか？")) return false;
  // The dialog starts on the picture's name with ".jpg", so that accepting it cannot put JPEG
  // bytes over the picture itself.
  auto chosen = ui.SaveFileDialog({"*.jpg", "Jpeg Sequence files|*.jpg|", StripExtension(path) + ".jpg"});
  if (!chosen) return false;

  std::vector<uint8_t> file;
  if (!ReadWholeFile(path, file)) return false;
  auto image = LoadPhoto(file);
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
