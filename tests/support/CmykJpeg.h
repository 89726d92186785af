#pragma once
// Photos as print workflows save them: four-component JPEGs, mostly of the inverted CMYK that
// Adobe's programs write (255 is no ink, with the Adobe marker), CMYK- or YCCK-coded.

#include <cstdint>
#include <vector>

namespace testing_support {

enum class CmykCoding {
  AdobeCmyk,  // inverted samples, Adobe marker
  AdobeYcck,  // inverted samples coded as YCCK, Adobe marker
  PlainCmyk,  // ink amounts as they are (0 is no ink), no Adobe marker
};

// The COLORREF pixels (0x00BBGGRR) as a CMYK JPEG; black ink takes the grey part.
std::vector<uint8_t> EncodeCmykJpeg(const std::vector<uint32_t>& pixels, int32_t width, int32_t height,
                                    CmykCoding coding, int quality);

}  // namespace testing_support
