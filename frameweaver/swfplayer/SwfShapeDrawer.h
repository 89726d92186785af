#pragma once
// Fills a shape's regions into the picture: each fill style over the area its edges enclose
// (even-odd, sampled at pixel centres), solid or from a bitmap through the fill's matrix
// (clipped fills run the edge pixels on, repeating ones tile), through the placement's
// colour transform and alpha.

#include <cstdint>
#include <functional>
#include <memory>

#include "frameweaver/swfplayer/SwfBitmaps.h"
#include "frameweaver/swfplayer/SwfCanvas.h"
#include "platform/image/ImageCodec.h"

using SwfBitmapLookup = std::function<std::shared_ptr<const SwfBitmap>(uint16_t bitmapId)>;

// toPixels maps the shape's twips to stage pixels. Only the pixels inside clip change; they
// come out as drawing the whole shape would give them.
void DrawShape(const SwfShape& shape, const SwfAffine& toPixels, const SwfColorTransform& colorTransform,
               const SwfBitmapLookup& bitmaps, const SwfPixelBox& clip, platform::PixelImage& picture);
