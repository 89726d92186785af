#include "frameweaver/picture/PhotoOrientation.h"

#include <utility>

namespace {

bool SwapsSides(int32_t orientation) { return orientation >= 5 && orientation <= 8; }

}  // namespace

platform::ImageSize UprightSize(platform::ImageSize stored, int32_t orientation) {
  if (SwapsSides(orientation)) std::swap(stored.width, stored.height);
  return stored;
}

void TurnUpright(platform::PixelImage& image) {
  int32_t orientation = image.orientation;
  image.orientation = 1;
  if (orientation < 2 || orientation > 8) return;
  const int32_t w = image.width;
  const int32_t h = image.height;
  platform::ImageSize upright = UprightSize({w, h}, orientation);
  std::vector<uint32_t> turned(image.pixels.size());
  uint32_t* target = turned.data();
  for (int32_t y = 0; y < upright.height; ++y) {
    for (int32_t x = 0; x < upright.width; ++x) {
      // The stored pixel that shows at (x, y) of the upright picture.
      int32_t sx = x;
      int32_t sy = y;
      switch (orientation) {
        case 2: sx = w - 1 - x; break;                       // mirrored left to right
        case 3: sx = w - 1 - x; sy = h - 1 - y; break;       // upside down
        case 4: sy = h - 1 - y; break;                       // mirrored top to bottom
        case 5: sx = y; sy = x; break;                       // mirrored about the main diagonal
        case 6: sx = y; sy = h - 1 - x; break;               // shown turned a quarter clockwise
        case 7: sx = w - 1 - y; sy = h - 1 - x; break;       // mirrored about the other diagonal
        case 8: sx = w - 1 - y; sy = x; break;               // shown turned a quarter anticlockwise
      }
      *target++ = image.pixels[static_cast<size_t>(sy) * static_cast<size_t>(w) + static_cast<size_t>(sx)];
    }
  }
  image.pixels = std::move(turned);
  image.width = upright.width;
  image.height = upright.height;
}
