#pragma once
// Seeds of the photo readers: a JPEG with an EXIF orientation, and HEIC, AVIF and WebP
// pictures written by the libraries' own encoders.

#include <cstdint>
#include <vector>

#include "fuzz/seeds/SeedFiles.h"

namespace fuzzing {

// The JPEG with an APP1 EXIF block (little- or big-endian TIFF) naming the orientation
// put in after its SOI marker.
SeedFile WithExifOrientation(const SeedFile& jpeg, uint16_t orientation, bool bigEndian);

// A width x height picture of the pixels (0x00BBGGRR) as HEIC (HEVC) or AVIF (AV1); empty
// when libheif has no encoder for it.
SeedFile Heif(const std::vector<uint32_t>& pixels, int32_t width, int32_t height, bool avif);

// The pixels as a lossy or lossless WebP.
SeedFile Webp(const std::vector<uint32_t>& pixels, int32_t width, int32_t height, bool lossless);

}  // namespace fuzzing
