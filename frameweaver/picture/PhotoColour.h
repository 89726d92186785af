#pragma once
// Colours of photos with an embedded ICC profile (Display P3 from phones, Adobe RGB from
// cameras), brought to sRGB, which is what every picture without a profile is taken as.

#include "platform/image/ImageCodec.h"

// Converts the pixels from the image's RGB profile to sRGB (Little CMS, perceptual intent)
// and drops the profile. An image without a profile, or with one that is not an RGB profile
// or cannot be read, keeps its pixels unchanged.
void ConvertToSrgb(platform::PixelImage& image);
