#pragma once
// Reading a picture file the way every part of Frameweaver shows it: decoded in any of the
// kinds the image library reads, its colours brought to sRGB by its embedded profile, turned
// upright by its orientation. The movie makers, the picture box, the wizard and the material
// library all read pictures through here, so that they agree.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/image/ImageCodec.h"

// One kind of picture file users pick: the lower-case extension and the kind's name as the
// JPEG conversion question shows it.
struct PictureKind {
  const char* extension;
  const char* name;
};

// Every extension of a picture a scene can show (JPEG, PNG, GIF, BMP, HEIF/HEIC, AVIF, WebP).
std::span<const PictureKind> PictureKinds();
bool IsPictureExtension(const std::string& lowerExtension);

// The pictures' file-dialog pattern: "*.jpg;*.jpeg;..." over every kind above.
std::string PictureFilePattern();

// The file decoded, sRGB and upright. A JPEG is decoded at the smallest DCT scale that still
// covers drawnAtLeast (upright pixels; 0 x 0 for full size), so a 24-megapixel photo drawn on
// an 800 x 600 stage costs a sixteenth of its full decode. Nothing, with a short reason, for
// a file that is no readable picture or is larger than MAX_IMAGE_PIXELS.
std::optional<platform::PixelImage> LoadPhoto(std::span<const uint8_t> file, platform::ImageSize drawnAtLeast = {},
                                              std::string* why = nullptr);

// The width and height of the picture once upright, from its header alone.
std::optional<platform::ImageSize> ReadUprightSize(std::span<const uint8_t> file);
