#pragma once
// Turning a scene's picture into what the movie makers place on the stage: loading, fitting
// to the stage, the prepared stage-sized JPEG, the picture's position by its base point, and
// the offer to convert other picture kinds to JPEG. Nothing here knows the movie formats.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "frameweaver/picture/PreparedPictureCache.h"
#include "frameweaver/picture/RasterImage.h"
#include "platform/image/ImageCodec.h"

constexpr const char* PICTURE_UNREADABLE_MESSAGE = "画像ファイルを読み込めませんでした。";
constexpr const char* PICTURE_NOT_LOADED_MESSAGE =
    "画像ファイルを読み込めませんでした。背景色の画像を代わりに使います。";

// The names of JPEG files: "jpg", "jpeg" and "jpe" (lower case, without the dot).
bool IsJpegExtension(const std::string& lowerExtension);

// Pictures named as a kind of PictureKinds() other than BMP are read by LoadPhoto (sRGB,
// upright; a JPEG at the DCT scale that still covers drawnAtLeast), every other name as a
// 24-bit BMP. A picture that is there but cannot be decoded shows its path and
// PICTURE_NOT_LOADED_MESSAGE; a file that cannot be read shows the file messages. The image
// is empty (0 x 0) after a failure.
bool LoadPicture(RasterImage& image, const std::string& path, platform::ImageSize drawnAtLeast = {});

// LoadPicture and FitToStage in one, the picture decoded no larger than the fit needs. False
// (the image a stage of the background) when the picture could not be loaded.
bool LoadFittedPicture(RasterImage& image, const std::string& path, const PictureFit& fit);

// Writes the image as a quality-100 JPEG when the target's extension names a JPEG; any other
// target writes nothing and reports nothing.
bool SaveJpeg(const RasterImage& image, const std::string& target);

// fitMode 0 covers the stage (the overflow is cut), 1 shows the whole picture on background,
// any other code but 2 scales by the width; 2 leaves the image as it is. The result of 0 and
// 1 always has the stage size. An empty image (a picture that failed to load) becomes a stage
// of the fill colour whatever the mode.
void FitToStage(RasterImage& image, int32_t fitMode, int32_t stageWidth, int32_t stageHeight, uint32_t fill);

// The stage-ready JPEG bytes of a picture: fit mode 2 takes the picture file's own bytes when
// it is an upright RGB JPEG without a colour profile, and otherwise encodes it again at its
// own size (upright, sRGB, RGB: players show JPEG files as they are); other modes load, fit
// and encode it.
// Nothing when the picture cannot be used (its message shown).
std::optional<StagePicture> MakeStagePicture(const std::string& picture, const PictureFit& fit);

// The stage-ready JPEG of a picture as MakeStagePicture makes it (taken from the cache when
// one is given), or a stage of the background colour when the picture cannot be used (after
// its message). Nothing only when not even that could be encoded.
std::shared_ptr<const StagePicture> StagePictureOf(const std::string& picture, const PictureFit& fit,
                                                   PreparedPictureCache* cache = nullptr);

// Width and height of an image file of any of the library's formats, once upright; nothing
// when it cannot be read (the file messages) or is no picture.
std::optional<platform::ImageSize> GetImageSize(const std::string& path);

struct PicturePosition {
  int32_t x = 0;
  int32_t y = 0;
};

// The picture's top-left corner on the stage in pixels. basePoint 1, 2, 3 anchor to the
// left, 0, 4, 5 to the centre, 6, 7, 8 to the right; 1, 4, 6 to the top, 0, 2, 7 to the
// middle, 3, 5, 8 to the bottom; an unknown code anchors like 0. The offsets are added,
// each first limited to +-MAX_SCENE_OFFSET.
PicturePosition AnchorPicture(int32_t basePoint, int32_t stageWidth, int32_t stageHeight, int32_t width,
                              int32_t height, int32_t imageX, int32_t imageY);

// For a chosen picture of a kind other than JPEG ("bmp", "gif", "png", "heic", "heif",
// "avif", "webp"): asks whether to convert it, asks for the JPEG's name and writes it
// (upright, sRGB); path and extension then name the JPEG. Other extensions agree without
// asking. False when the user cancels or the picture cannot be converted.
bool ConfirmJpegConversion(std::string& path, std::string& extension);
