#pragma once
// Turning a photo's stored pixels upright by its orientation (the eight values of the EXIF
// Orientation tag): phones store an upright shot sideways and say so in the tag.

#include <cstdint>

#include "platform/image/ImageCodec.h"

// The size the picture has once upright: width and height swap for orientations 5 to 8.
platform::ImageSize UprightSize(platform::ImageSize stored, int32_t orientation);

// Mirrors and/or turns the pixels so that the picture stands upright; orientation becomes 1.
// An orientation outside 1..8 counts as 1.
void TurnUpright(platform::PixelImage& image);
