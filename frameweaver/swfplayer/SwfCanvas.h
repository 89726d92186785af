#pragma once
// The picture a frame is drawn into, and the blending every drawer shares.

#include <algorithm>
#include <cstdint>

#include "frameweaver/swfplayer/SwfGeometry.h"
#include "platform/image/ImageCodec.h"

// Pixels [left, right) x [top, bottom) of the picture.
struct SwfPixelBox {
  int32_t left = 0, top = 0, right = 0, bottom = 0;

  bool operator==(const SwfPixelBox&) const = default;
  bool Empty() const { return left >= right || top >= bottom; }
  bool Overlaps(const SwfPixelBox& other) const {
    return !Empty() && !other.Empty() && left < other.right && other.left < right && top < other.bottom &&
           other.top < bottom;
  }
  void Join(const SwfPixelBox& other) {
    if (other.Empty()) return;
    if (Empty()) {
      *this = other;
      return;
    }
    left = std::min(left, other.left), top = std::min(top, other.top);
    right = std::max(right, other.right), bottom = std::max(bottom, other.bottom);
  }
};

// Applies a colour transform to a 0xAABBGGRR pixel.
inline uint32_t TransformPixel(uint32_t pixel, const SwfColorTransform& t) {
  uint32_t out = 0;
  // The pixel's bytes are red, green, blue, alpha: the order of the transform's terms.
  for (int i = 0; i < 4; ++i) {
    int32_t channel = static_cast<int32_t>(pixel >> (8 * i) & 0xFF);
    channel = std::clamp(channel * t.mult[i] / 256 + t.add[i], 0, 255);
    out |= static_cast<uint32_t>(channel) << (8 * i);
  }
  return out;
}

// Draws a 0xAABBGGRR pixel over a COLORREF one with its alpha.
inline void BlendPixel(uint32_t& target, uint32_t pixel) {
  uint32_t alpha = pixel >> 24;
  if (alpha == 255) {
    target = pixel & 0xFFFFFF;
    return;
  }
  if (alpha == 0) return;
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    uint32_t over = pixel >> shift & 0xFF, under = target >> shift & 0xFF;
    out |= ((over * alpha + under * (255 - alpha) + 127) / 255) << shift;
  }
  target = out;
}
