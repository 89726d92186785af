#pragma once
// Small picture files whose headers lie, as hostile input sends them.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testing_support {

// A 4-bit BMP of fileSize bytes whose info header claims headerSize bytes.
std::vector<uint8_t> BmpWithHeaderSize(uint32_t headerSize, size_t fileSize);

// Headers of pictures that say they are width x height, followed by almost no pixel data:
// a GIF whose logical screen and first image have that size (a few dozen bytes), a PNG of
// only its signature, IHDR and an empty IDAT, and a 24-bit BMP of a 54-byte header.
std::vector<uint8_t> GifOfSize(uint16_t width, uint16_t height);
std::vector<uint8_t> PngOfSize(uint32_t width, uint32_t height);
std::vector<uint8_t> BmpOfSize(int32_t width, int32_t height);

}  // namespace testing_support
