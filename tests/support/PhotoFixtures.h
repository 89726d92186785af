#pragma once
// Photos as phones and cameras store them, made by outside tools from one upright picture:
// the eight EXIF orientations (pixels mirrored and turned by ImageMagick, the tag written by
// exiftool), the photo kinds (HEIC and AVIF by libheif's heif-enc, WebP by cwebp, 16-bit PNG
// by ImageMagick) and a photo in another colour space with its ICC profile (ImageMagick).

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace testing_support {

// A smooth picture that no mirror or quarter turn maps onto itself: red grows to the right,
// green downwards, blue along a wave. COLORREF pixels, row by row.
std::vector<uint32_t> UprightPhoto(int32_t width, int32_t height);

// Writes "upright.png" of the pixels and, for orientation 1..8, "o<N>.jpg": the pixels stored
// as a camera stores them for that orientation, JPEG quality 95, tagged N. Fails the test
// when a tool is missing or fails.
void WriteOrientedPhotos(const TempFolder& folder, const std::vector<uint32_t>& upright, int32_t width,
                         int32_t height);

// Writes "upright.png" and the same picture as "photo.<kind>" for kind jpg, heic, avif,
// webp and png (16 bits a sample).
void WritePhotoKinds(const TempFolder& folder, const std::vector<uint32_t>& upright, int32_t width, int32_t height);

// The RGB samples of a picture file as ffmpeg decodes it (rgb24, rows from the top); empty
// when it cannot.
std::vector<uint8_t> RgbOfPicture(const std::string& path);

}  // namespace testing_support
