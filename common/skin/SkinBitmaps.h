#pragma once
// The skin's bitmaps, loaded by number from the skin folder of the program folder
// ("skin/183.bmp"), and pictures of the image library as Qt images.

#include <QImage>

#include <cstdint>
#include <string>

#include "platform/image/ImageCodec.h"

// Where the numbered bitmaps are read from; "skin" (in the current folder) unless set.
void SetSkinFolder(const std::string& folder);
const std::string& SkinFolder();

// The bitmap of that number; a null image when it is missing or unreadable, so the control
// shows its background instead.
QImage LoadSkinBitmap(int32_t number);

// COLORREF pixels (0x00BBGGRR) as an opaque Qt image of the same size.
QImage ToQImage(const platform::PixelImage& picture);
