#pragma once
// Colours of photos with an embedded ICC profile (Display P3 from phones, Adobe RGB from
// cameras) or with colours stated by numbers (HEIF, AVIF), brought to sRGB, which is what
// every picture without either is taken as.

#include "platform/image/ImageCodec.h"

// Converts the pixels from the image's RGB profile, or its signalled primaries and curve, to
// sRGB (Little CMS, perceptual intent) and drops both. An image without either, with a
// profile that is not an RGB profile or cannot be read, or with a curve of high dynamic
// range (PQ, HLG), keeps its pixels unchanged.
void ConvertToSrgb(platform::PixelImage& image);
