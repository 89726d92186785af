/*
 * Writes an icon as SVG text, one element per shape in list order, since SVG also paints later
 * elements on top. Geometry opens each element, and IconSvg adds the paint and closes it.
 * Gradients are gathered separately so that they can all stand in defs ahead of the body.
 * Coordinates go out unscaled because the viewBox is measured in the same units.
 */
#include "resources/icons/IconSvg.h"

#include <cmath>
#include <cstdio>

namespace {

// %g drops trailing zeros and rounds to six significant digits, so 0.35f comes out as 0.35 and 256
// as 256.
std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

std::string Colour(Rgb colour) {
  // Clamping to 0 .. 255 keeps each channel to two hex digits, so the eight chars of text hold the
  // #, six digits and the terminator.
  auto channel = [](float v) { return static_cast<unsigned>(std::lround(std::fmin(std::fmax(v, 0.0f), 255.0f))); };
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", channel(colour.r), channel(colour.g), channel(colour.b));
  return text;
}

std::string Attribute(const char* name, float value) { return std::string(" ") + name + "=\"" + Number(value) + "\""; }

// The element's geometry, without its paint.
std::string Geometry(const IconShape& shape) {
  const std::vector<float>& v = shape.values;
  switch (shape.kind) {
    case IconShapeKind::RoundRect:
      // SVG wants a size where the shape stores its right and bottom edges: 16 to 240 becomes a
      // width of 224.
      return "<rect" + Attribute("x", v[0]) + Attribute("y", v[1]) + Attribute("width", v[2] - v[0]) +
             Attribute("height", v[3] - v[1]) + Attribute("rx", v[4]);
    case IconShapeKind::Circle: return "<circle" + Attribute("cx", v[0]) + Attribute("cy", v[1]) + Attribute("r", v[2]);
    case IconShapeKind::Polygon: {
      std::string points;
      // Gives pairs such as "50,164 104,112 158,164"; the bound skips a last x that has no y.
      for (size_t i = 0; i + 1 < v.size(); i += 2) points += (i ? " " : "") + Number(v[i]) + "," + Number(v[i + 1]);
      return "<polygon points=\"" + points + "\"";
    }
    case IconShapeKind::Line:
      return "<line" + Attribute("x1", v[0]) + Attribute("y1", v[1]) + Attribute("x2", v[2]) + Attribute("y2", v[3]) +
             Attribute("stroke-width", v[4]) + " stroke-linecap=\"round\"";
  }
  return "";
}

}  // namespace

std::string IconSvg(const std::vector<IconShape>& icon) {
  std::string defs, body;
  for (size_t i = 0; i < icon.size(); ++i) {
    const IconShape& shape = icon[i];
    std::string paint;
    // A level or upright line has a bounding box without area, on which a gradient in box units
    // would not paint, so lines take one plain colour.
    if (shape.kind == IconShapeKind::Line) {
      paint = " fill=\"none\" stroke=\"" + Colour(shape.top) + "\"";
    } else {
      // From the shape's top edge to its bottom edge, as the pictures draw it.
      std::string id = "g" + std::to_string(i);
      // Without gradientUnits, 0 and 1 mean the top and bottom of the shape's own box. Ids use the
      // shape's index, so they are unique but skip the lines.
      defs += "    <linearGradient id=\"" + id + "\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
              "<stop offset=\"0\" stop-color=\"" + Colour(shape.top) + "\"/>"
              "<stop offset=\"1\" stop-color=\"" + Colour(shape.bottom) + "\"/></linearGradient>\n";
      paint = " fill=\"url(#" + id + ")\"";
    }
    if (shape.opacity < 1) paint += Attribute("opacity", shape.opacity);
    body += "  " + Geometry(shape) + paint + "/>\n";
  }
  std::string units = Number(ICON_UNITS);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + units + "\" height=\"" + units +
         "\" viewBox=\"0 0 " + units + " " + units + "\">\n  <defs>\n" + defs + "  </defs>\n" + body + "</svg>\n";
}
