/*
 * Paints the shapes in list order onto a transparent canvas, giving Fill a distance function and a
 * colour function for each. Both callbacks receive canvas coordinates and divide them by the scale
 * to get icon units.
 */
#include "resources/icons/IconRaster.h"

#include <algorithm>
#include <utility>

namespace {

// Negative inside the shape and positive outside, in icon units. The values must be laid out as
// IconShapeKind lists them.
float ShapeDistance(const IconShape& shape, float x, float y) {
  const std::vector<float>& v = shape.values;
  switch (shape.kind) {
    case IconShapeKind::RoundRect: return RoundRectDistance(x, y, v[0], v[1], v[2], v[3], v[4]);
    case IconShapeKind::Circle: return CircleDistance(x, y, v[0], v[1], v[2]);
    case IconShapeKind::Polygon: return ConvexDistance(x, y, v);
    case IconShapeKind::Line: return SegmentDistance(x, y, v[0], v[1], v[2], v[3], v[4]);
  }
  return 1;
}

// The shape's top and bottom edge, between which its colour runs.
std::pair<float, float> VerticalExtent(const IconShape& shape) {
  const std::vector<float>& v = shape.values;
  switch (shape.kind) {
    case IconShapeKind::RoundRect: return {v[1], v[3]};
    case IconShapeKind::Circle: return {v[1] - v[2], v[1] + v[2]};
    case IconShapeKind::Polygon: {
      float top = v[1], bottom = v[1];
      // Odd indexes hold the y coordinates.
      for (size_t i = 1; i < v.size(); i += 2) {
        top = std::min(top, v[i]);
        bottom = std::max(bottom, v[i]);
      }
      return {top, bottom};
    }
    // An empty extent makes IconPicture use the top colour throughout.
    case IconShapeKind::Line: break;
  }
  return {0, 0};
}

}  // namespace

SkinCanvas IconPicture(const std::vector<IconShape>& icon, int32_t size) {
  SkinCanvas canvas = SkinCanvas::Transparent(size, size);
  const float scale = static_cast<float>(size) / ICON_UNITS;
  for (const IconShape& shape : icon) {
    const std::pair<float, float> extent = VerticalExtent(shape);
    const float top = extent.first, bottom = extent.second;
    // Size 48 gives a scale of 0.1875, so x = 24 becomes 128 units; the distance is multiplied
    // back into pixels.
    canvas.Fill([&](float x, float y) { return ShapeDistance(shape, x / scale, y / scale) * scale; },
                [&](float, float y) {
                  // The test avoids dividing by zero for lines, and the clamp covers points beyond
                  // the shape's edges.
                  float t = bottom > top ? std::clamp((y / scale - top) / (bottom - top), 0.0f, 1.0f) : 0.0f;
                  return Mix(shape.top, shape.bottom, t);
                },
                shape.opacity);
  }
  return canvas;
}
