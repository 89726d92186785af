#include "frameweaver/picture/PicturePreparation.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "common/FileUtil.h"
#include "common/PathUtil.h"
#include "frameweaver/picture/PhotoLoading.h"
#include "frameweaver/project/SceneData.h"
#include "platform/ui/Ui.h"

namespace {

constexpr int JPEG_QUALITY = 100;
// What is looked at of a picture to learn its size and orientation before it is decoded: a
// JPEG's EXIF block sits in its first 64 KiB, its frame header after any colour profile.
constexpr size_t HEADER_BYTES = size_t{1} << 20;

void ShowPictureNotLoaded(const std::string& path) {
  platform::CurrentUi().ShowMessage(path + "\n" + PICTURE_NOT_LOADED_MESSAGE, platform::MessageStyle::Ok);
}

std::optional<StagePicture> EncodeImage(const RasterImage& image) {
  auto bytes = platform::EncodeJpeg(image.pixels, image.width, image.height, JPEG_QUALITY);
  if (!bytes) return std::nullopt;
  return StagePicture{std::move(*bytes), image.width, image.height};
}

std::optional<StagePicture> BackgroundStage(const PictureFit& fit) {
  RasterImage stage;
  stage.Create(fit.stageWidth, fit.stageHeight, fit.background);
  return EncodeImage(stage);
}

std::optional<StagePicture> FittedPicture(const std::string& picture, const PictureFit& fit) {
  RasterImage image;
  if (!LoadFittedPicture(image, picture, fit)) return std::nullopt;
  return EncodeImage(image);
}

// A JPEG that players show as it is meant to be seen: RGB, upright, no colour profile.
bool ShowsAsItIs(std::span<const uint8_t> jpeg) {
  return !platform::IsCmykJpeg(jpeg) && platform::ReadImageOrientation(jpeg) == 1 && !platform::HasIccProfile(jpeg);
}

// Fit mode 2: the picture's own bytes, when they are a JPEG whose size can be read and that
// players show as it is; any other picture is encoded again at its own size.
std::optional<StagePicture> PictureAsItIs(const std::string& picture, const PictureFit& fit) {
  std::vector<uint8_t> file;
  if (!ReadWholeFile(picture, file)) return std::nullopt;
  auto size = platform::ReadImageSize(file);
  if (!size || !IsPictureExtension(LowerExtension(picture))) {
    ShowPictureNotLoaded(picture);
    return std::nullopt;
  }
  if (platform::SniffImageFormat(file) != platform::ImageFormat::Jpeg || !ShowsAsItIs(file)) {
    return FittedPicture(picture, fit);
  }
  return StagePicture{std::move(file), size->width, size->height};
}

// The size the fitted picture is drawn at: what the fit's factor makes of the upright picture.
platform::ImageSize DrawnSize(platform::ImageSize upright, const PictureFit& fit) {
  if (fit.fitMode == 2 || upright.width <= 0 || upright.height <= 0) return {};
  double sx = static_cast<double>(fit.stageWidth) / upright.width;
  double sy = static_cast<double>(fit.stageHeight) / upright.height;
  double factor = fit.fitMode == 1 ? std::min(sx, sy) : fit.fitMode == 0 ? std::max(sx, sy) : sx;
  return {static_cast<int32_t>(std::ceil(upright.width * factor)),
          static_cast<int32_t>(std::ceil(upright.height * factor))};
}

// Pictures that LoadPhoto reads: every kind but BMP, which the raster image reads itself.
bool IsPhotoPath(const std::string& path) {
  std::string extension = LowerExtension(path);
  return IsPictureExtension(extension) && extension != "bmp";
}

// The whole file, its memory taken once at the file's size rather than grown (and copied)
// while it is read; a file larger than any picture grows as it is read.
bool ReadPictureFile(const std::string& path, std::vector<uint8_t>& file) {
  constexpr uint64_t RESERVED_BYTES_AT_MOST = uint64_t{256} << 20;
  if (auto size = RegularFileSize(path); size && *size < RESERVED_BYTES_AT_MOST) {
    file.reserve(static_cast<size_t>(*size) + 1);  // the read asks for one byte past the end
  }
  return ReadWholeFile(path, file);
}

bool LoadBmpPicture(RasterImage& image, const std::string& path) {
  if (image.LoadBmp(path)) return true;
  if (FileExists(path)) ShowPictureNotLoaded(path);
  return false;
}

bool DecodePhoto(RasterImage& image, const std::string& path, std::span<const uint8_t> file,
                 platform::ImageSize drawnAtLeast) {
  auto decoded = LoadPhoto(file, drawnAtLeast);
  if (!decoded) {
    ShowPictureNotLoaded(path);
    return false;
  }
  image.width = decoded->width;
  image.height = decoded->height;
  image.pixels = std::move(decoded->pixels);
  return true;
}

}  // namespace

bool IsJpegExtension(const std::string& lowerExtension) {
  return lowerExtension == "jpg" || lowerExtension == "jpeg" || lowerExtension == "jpe";
}

bool LoadPicture(RasterImage& image, const std::string& path, platform::ImageSize drawnAtLeast) {
  image = RasterImage();
  if (!IsPhotoPath(path)) return LoadBmpPicture(image, path);
  std::vector<uint8_t> file;
  return ReadPictureFile(path, file) && DecodePhoto(image, path, file, drawnAtLeast);
}

bool LoadFittedPicture(RasterImage& image, const std::string& path, const PictureFit& fit) {
  image = RasterImage();
  bool loaded = false;
  if (!IsPhotoPath(path)) {
    loaded = LoadBmpPicture(image, path);
  } else if (std::vector<uint8_t> file; ReadPictureFile(path, file)) {
    // The size is read from the header bytes alone; a header past them only costs the
    // full-size decode.
    std::span<const uint8_t> head(file.data(), std::min(file.size(), HEADER_BYTES));
    platform::ImageSize drawn;
    if (auto upright = ReadUprightSize(head)) drawn = DrawnSize(*upright, fit);
    loaded = DecodePhoto(image, path, file, drawn);
  }
  FitToStage(image, fit.fitMode, fit.stageWidth, fit.stageHeight, fit.background);
  return loaded;
}

bool SaveJpeg(const RasterImage& image, const std::string& target) {
  if (!IsJpegExtension(LowerExtension(target))) return false;
  auto bytes = platform::EncodeJpeg(image.pixels, image.width, image.height, JPEG_QUALITY);
  return bytes && WriteWholeFile(target, *bytes);
}

void FitToStage(RasterImage& image, int32_t fitMode, int32_t stageWidth, int32_t stageHeight, uint32_t fill) {
  if (image.IsEmpty()) {
    image.Create(stageWidth, stageHeight, fill);
    return;
  }
  if (fitMode == 2) return;
  double sx = static_cast<double>(stageWidth) / image.width;
  double sy = static_cast<double>(stageHeight) / image.height;
  double factor = fitMode == 1 ? std::min(sx, sy) : fitMode == 0 ? std::max(sx, sy) : sx;
  // A picture decoded at the stage's own size is already what the fit makes of it.
  if (factor == 1.0 && image.width == stageWidth && image.height == stageHeight) return;
  image.ScaleIntoCanvas(factor, stageWidth, stageHeight, fill);
}

std::optional<StagePicture> MakeStagePicture(const std::string& picture, const PictureFit& fit) {
  return fit.fitMode == 2 ? PictureAsItIs(picture, fit) : FittedPicture(picture, fit);
}

std::shared_ptr<const StagePicture> StagePictureOf(const std::string& picture, const PictureFit& fit,
                                                   PreparedPictureCache* cache) {
  std::shared_ptr<const StagePicture> jpeg;
  if (cache) {
    jpeg = cache->Get(picture, fit);
  } else if (auto made = MakeStagePicture(picture, fit)) {
    jpeg = std::make_shared<const StagePicture>(std::move(*made));
  }
  if (jpeg) return jpeg;
  auto stage = BackgroundStage(fit);
  return stage ? std::make_shared<const StagePicture>(std::move(*stage)) : nullptr;
}

std::optional<platform::ImageSize> GetImageSize(const std::string& path) {
  std::vector<uint8_t> file;
  if (!ReadWholeFile(path, file)) return std::nullopt;
  return ReadUprightSize(file);
}

PicturePosition AnchorPicture(int32_t basePoint, int32_t stageWidth, int32_t stageHeight, int32_t width,
                              int32_t height, int32_t imageX, int32_t imageY) {
  imageX = LimitedSceneOffset(imageX);
  imageY = LimitedSceneOffset(imageY);
  PicturePosition at;
  switch (basePoint) {
    case 1: case 2: case 3: at.x = imageX; break;
    case 6: case 7: case 8: at.x = stageWidth - width + imageX; break;
    default: at.x = (stageWidth - width) / 2 + imageX; break;
  }
  switch (basePoint) {
    case 1: case 4: case 6: at.y = imageY; break;
    case 3: case 5: case 8: at.y = stageHeight - height + imageY; break;
    default: at.y = (stageHeight - height) / 2 + imageY; break;
  }
  return at;
}
