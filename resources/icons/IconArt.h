#pragma once
// The icons of both programs, as shapes on a square of ICON_UNITS units: the same shapes are
// drawn into PNG pictures of any size and written out as SVG, so the sizes cannot drift apart.

#include <vector>

#include "resources/skin/SkinCanvas.h"

constexpr float ICON_UNITS = 256;

enum class IconShapeKind {
  RoundRect,  // left, top, right, bottom, corner radius
  Circle,     // centre x, centre y, radius
  Polygon,    // convex: x and y of each corner in turn
  Line,       // x0, y0, x1, y1, width; round ends
};

struct IconShape {
  IconShapeKind kind;
  std::vector<float> values;
  Rgb top;     // the colour at the shape's top edge, running evenly to
  Rgb bottom;  // the one at its bottom edge (a line is all top)
  float opacity = 1;
};

// A film strip framing a landscape, on Frameweaver's teal.
std::vector<IconShape> FrameweaverIcon();
// A sound's waveform, on Tonesmith's green.
std::vector<IconShape> TonesmithIcon();
