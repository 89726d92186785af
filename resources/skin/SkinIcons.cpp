/*
 * Draws each button picture as a stack of filled shapes, back to front. DrawIcon sets up a Grid
 * for the wanted centre and size, the Grid's methods turn grid coordinates into distance functions
 * in canvas pixels, and SkinCanvas::Fill samples those for each pixel. Union and Cut combine
 * distances into one shape before it is painted. The order of the Fill calls within an icon
 * matters, since details are painted over the bodies beneath them.
 */
#include "resources/skin/SkinIcons.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr Rgb INK{38, 104, 92};        // calm teal of the drawings
constexpr Rgb INK_LIGHT{120, 180, 160};
constexpr Rgb AMBER{232, 168, 64};
constexpr Rgb RED{196, 84, 70};
constexpr Rgb WHITE{255, 255, 255};
constexpr float PI = std::numbers::pi_v<float>;

// Icon geometry is written on a 24 x 24 grid; this maps it onto the canvas.
struct Grid {
  // Grid point (12, 12) lands on (cx, cy). At size 48 the scale is 2, so X(0) is cx - 24 and X(24)
  // is cx + 24. Positions go through X and Y, while radii and widths go through L, which scales
  // without shifting.
  float cx, cy, scale;
  float X(float u) const { return cx + (u - 12) * scale; }
  float Y(float v) const { return cy + (v - 12) * scale; }
  float L(float length) const { return length * scale; }

  Distance Rect(float l, float t, float r, float b, float radius) const {
    // The arguments are copied but the Grid is held by pointer, so it must outlive the returned
    // function. The same goes for the other shapes here except Polygon.
    return [=, this](float x, float y) { return RoundRectDistance(x, y, X(l), Y(t), X(r), Y(b), L(radius)); };
  }
  Distance Circle(float u, float v, float radius) const {
    return [=, this](float x, float y) { return CircleDistance(x, y, X(u), Y(v), L(radius)); };
  }
  Distance Line(float u0, float v0, float u1, float v1, float width) const {
    return [=, this](float x, float y) { return SegmentDistance(x, y, X(u0), Y(v0), X(u1), Y(v1), L(width)); };
  }
  Distance Triangle(float u0, float v0, float u1, float v1, float u2, float v2) const {
    return [=, this](float x, float y) { return ConvexDistance(x, y, {X(u0), Y(v0), X(u1), Y(v1), X(u2), Y(v2)}); };
  }
  Distance Quad(float u0, float v0, float u1, float v1, float u2, float v2, float u3, float v3) const {
    return [=, this](float x, float y) {
      return ConvexDistance(x, y, {X(u0), Y(v0), X(u1), Y(v1), X(u2), Y(v2), X(u3), Y(v3)});
    };
  }
  // Takes x and y in turn, so the list needs an even length. The points are converted once, in the
  // function's own copy, and the result no longer depends on the Grid.
  Distance Polygon(std::vector<float> uv) const {
    for (size_t i = 0; i < uv.size(); i += 2) {
      uv[i] = X(uv[i]);
      uv[i + 1] = Y(uv[i + 1]);
    }
    return [uv](float x, float y) { return ConvexDistance(x, y, uv); };
  }
  // A ring of the given width, kept where the angle (radians, 0 = right, clockwise on
  // screen) lies between from and to.
  Distance Arc(float u, float v, float radius, float width, float from, float to) const {
    return [=, this](float x, float y) {
      float dx = x - X(u), dy = y - Y(v);
      // atan2 gives -PI to PI, and the loop lifts the angle into the turn that starts at from, so
      // to may exceed PI. For Icon::Power from is about -0.82 and to about 3.96: straight up is
      // -1.57, becomes 4.71 and falls in the gap. A from between -PI and PI suits this, as the
      // angle is only ever raised.
      float angle = std::atan2(dy, dx);
      while (angle < from) angle += 2 * PI;
      float ring = std::fabs(std::hypot(dx, dy) - L(radius)) - L(width) / 2;
      if (angle <= to) return ring;
      // Outside the arc: the distance to its nearer end cap.
      auto capDistance = [&](float a) {
        return std::hypot(x - (X(u) + L(radius) * std::cos(a)), y - (Y(v) + L(radius) * std::sin(a))) - L(width) / 2;
      };
      return std::min(capDistance(from), capDistance(to));
    };
  }
};

// A point is inside if it is inside either shape. Painting the union once blends a shared edge
// pixel once, where two Fill calls would blend it twice.
Distance Union(Distance a, Distance b) {
  return [a, b](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

// Negating b swaps its inside and outside, so the maximum is negative just where a point is in a
// and not in b.
Distance Cut(Distance a, Distance b) {
  return [a, b](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

void Folder(SkinCanvas& canvas, const Grid& g) {
  canvas.Fill(g.Rect(2, 5, 11, 10, 1.5f), Rgb{205, 140, 40});
  canvas.Fill(g.Rect(2, 7, 22, 20, 1.5f), [&](float, float y) {
    // The gradient runs down the 13 grid units of the body: 0 at row 7, one half at row 13.5, full
    // AMBER at row 20.
    return Mix(Rgb{246, 196, 96}, AMBER, std::clamp((y - g.Y(7)) / g.L(13), 0.0f, 1.0f));
  });
  canvas.Fill(g.Line(3, 10, 21, 10, 1), Rgb{255, 230, 170});
}

void Gear(SkinCanvas& canvas, const Grid& g) {
  Distance teeth = g.Circle(12, 12, 7);
  for (int i = 0; i < 8; ++i) {
    float a = static_cast<float>(i) * PI / 4;
    // Teeth stand 45 degrees apart. Each starts at radius 6, within the disc of radius 7, so no
    // gap opens, and its round end reaches 9.5 + 1.7 = 11.2, still inside the grid's half width of
    // 12.
    teeth = Union(teeth, g.Line(12 + 6 * std::cos(a), 12 + 6 * std::sin(a), 12 + 9.5f * std::cos(a),
                                12 + 9.5f * std::sin(a), 3.4f));
  }
  // The hole is cut out rather than painted, so whatever is on the canvas shows through it.
  canvas.Fill(Cut(teeth, g.Circle(12, 12, 3)), INK);
}

}  // namespace

void DrawIcon(SkinCanvas& canvas, Icon icon, float cx, float cy, float size) {
  Grid g{cx, cy, size / 24};
  switch (icon) {
    case Icon::Power:
      // Leaves a gap of 1.5 radians centred on the top, where the red stroke goes.
      canvas.Fill(g.Arc(12, 13, 7.5f, 2.6f, -PI / 2 + 0.75f, 3 * PI / 2 - 0.75f), INK);
      canvas.Fill(g.Line(12, 3, 12, 11, 2.6f), RED);
      break;
    case Icon::Film:
      canvas.Fill(g.Rect(3, 5, 21, 19, 1.5f), INK);
      for (int i = 0; i < 5; ++i) {
        float u = 5 + static_cast<float>(i) * 3.5f;
        canvas.Fill(g.Rect(u, 6, u + 2, 7.6f, 0.4f), WHITE);
        canvas.Fill(g.Rect(u, 16.4f, u + 2, 18, 0.4f), WHITE);
      }
      canvas.Fill(g.Triangle(10, 9.3f, 10, 14.7f, 15, 12), WHITE);
      break;
    case Icon::Gear:
      Gear(canvas, g);
      break;
    case Icon::Plus:
      canvas.Fill(g.Circle(12, 12, 10), INK);
      canvas.Fill(Union(g.Line(7, 12, 17, 12, 3), g.Line(12, 7, 12, 17, 3)), WHITE);
      break;
    case Icon::Page:
      canvas.Fill(g.Polygon({4.5f, 1.5f, 14.5f, 1.5f, 19.5f, 6.5f, 19.5f, 22.5f, 4.5f, 22.5f}), INK);
      // Lies 1.5 units inside the first polygon on the straight sides, which leaves an INK
      // outline.
      canvas.Fill(g.Polygon({6, 3, 13.5f, 3, 18, 7.5f, 18, 21, 6, 21}), WHITE);
      canvas.Fill(g.Triangle(13.5f, 2.5f, 13.5f, 7.5f, 18.5f, 7.5f), INK_LIGHT);
      for (float v : {11.0f, 14.0f, 17.0f}) canvas.Fill(g.Line(8.5f, v, 15.5f, v, 1.2f), INK_LIGHT);
      break;
    case Icon::Floppy:
      canvas.Fill(g.Quad(3, 3, 18, 3, 21, 6, 21, 21), INK);
      canvas.Fill(g.Rect(3, 3, 21, 21, 1.5f), INK);
      canvas.Fill(g.Rect(7, 3.5f, 16, 9, 0.6f), Rgb{210, 226, 222});
      canvas.Fill(g.Rect(13, 4.5f, 15, 8, 0.3f), INK);
      canvas.Fill(g.Rect(6, 13, 18, 20.5f, 1), WHITE);
      canvas.Fill(g.Line(8, 16, 16, 16, 1), INK_LIGHT);
      break;
    case Icon::Cross:
      canvas.Fill(Union(g.Line(6, 6, 18, 18, 3.4f), g.Line(18, 6, 6, 18, 3.4f)), RED);
      break;
    case Icon::Help:
      canvas.Fill(g.Circle(12, 12, 10), INK);
      // Runs from the left over the top and right to the bottom, ending at (12, 13.1), where the
      // stem below takes over.
      canvas.Fill(g.Arc(12, 9.5f, 3.6f, 2.4f, -PI, PI / 2), WHITE);
      canvas.Fill(g.Line(12, 13, 12, 14.5f, 2.4f), WHITE);
      canvas.Fill(g.Circle(12, 18, 1.5f), WHITE);
      break;
    case Icon::Folder:
      Folder(canvas, g);
      break;
    case Icon::Picture:
      canvas.Fill(g.Rect(2, 4, 22, 20, 1.5f), INK);
      canvas.Fill(g.Rect(3.5f, 5.5f, 20.5f, 18.5f, 0.5f), Rgb{214, 236, 246});
      canvas.Fill(g.Circle(16, 9.5f, 2.2f), AMBER);
      canvas.Fill(g.Triangle(3.5f, 18.5f, 9.5f, 10, 15.5f, 18.5f), Rgb{90, 160, 110});
      canvas.Fill(g.Triangle(10, 18.5f, 15, 13, 20.5f, 18.5f), Rgb{60, 130, 90});
      break;
    case Icon::Sliders:
      for (int i = 0; i < 3; ++i) {
        // The knobs sit at 8, 15 and 11 on rows 6, 12 and 18.
        float v = 6 + static_cast<float>(i) * 6, knob = i == 1 ? 15.0f : (i == 0 ? 8.0f : 11.0f);
        canvas.Fill(g.Line(3, v, 21, v, 1.6f), INK);
        canvas.Fill(g.Circle(knob, v, 2.8f), INK);
        canvas.Fill(g.Circle(knob, v, 1.4f), WHITE);
      }
      break;
    case Icon::Upload:
      canvas.Fill(g.Triangle(12, 2, 20, 11, 4, 11), INK);
      // Starts at row 10, above the arrowhead's base at 11, so the two overlap without a seam.
      canvas.Fill(g.Rect(9.3f, 10, 14.7f, 16, 0.5f), INK);
      canvas.Fill(Union(Union(g.Line(3, 16, 3, 21, 2.2f), g.Line(21, 16, 21, 21, 2.2f)), g.Line(3, 21, 21, 21, 2.2f)),
                  AMBER);
      break;
    case Icon::Wand:
      canvas.Fill(g.Line(4, 20, 14, 10, 2.6f), INK);
      canvas.Fill(g.Line(12.4f, 11.6f, 14, 10, 2.6f), WHITE);
      // A four-pointed star is not convex, which ConvexDistance needs, so it is made of two thin
      // diamonds crossing at (17, 6.7).
      canvas.Fill(Union(g.Quad(17, 2, 18.3f, 6.7f, 17, 11.4f, 15.7f, 6.7f), g.Quad(12.3f, 6.7f, 17, 5.4f, 21.7f, 6.7f, 17, 8)),
                  AMBER);
      canvas.Fill(g.Circle(8, 5, 1.2f), AMBER);
      canvas.Fill(g.Circle(20, 14, 1.2f), AMBER);
      break;
    case Icon::Note:
      canvas.Fill(g.Line(16, 4, 16, 17, 2.2f), INK);
      canvas.Fill([&](float x, float y) {
        float dx = (x - g.X(12.2f)) / g.L(4.6f), dy = (y - g.Y(18)) / g.L(3.4f);
        // An ellipse as a scaled circle. The value is true to pixels along the short axis; along
        // the long one a pixel counts as 3.4 / 4.6, about 0.74, so that edge is slightly softer.
        return (std::hypot(dx, dy) - 1) * g.L(3.4f);
      }, INK);
      canvas.Fill(g.Quad(15, 3, 17, 3, 21.5f, 8, 20.5f, 10), INK);
      break;
    case Icon::Undo:
      canvas.Fill(g.Arc(13, 13, 6.5f, 2.8f, -PI / 2, PI * 0.75f), INK);
      // The base is centred on (13, 6.5), the arc's starting point at the top, so the head covers
      // the round cap and points left.
      canvas.Fill(g.Triangle(5.5f, 6.5f, 13, 1.5f, 13, 11.5f), INK);
      break;
    case Icon::Check:
      canvas.Fill(Union(g.Line(4.5f, 12.5f, 10, 18, 3.4f), g.Line(10, 18, 20, 6, 3.4f)), Rgb{40, 140, 80});
      break;
    case Icon::Eraser:
      canvas.Fill(g.Quad(3, 15, 12, 6, 19, 13, 10, 22), RED);
      canvas.Fill(g.Quad(12, 6, 16, 2, 23, 9, 19, 13), Rgb{240, 210, 200});
      canvas.Fill(g.Line(3, 22.5f, 21, 22.5f, 1.2f), INK_LIGHT);
      break;
    case Icon::Trash:
      canvas.Fill(g.Quad(5, 7, 19, 7, 17.5f, 22, 6.5f, 22), INK);
      canvas.Fill(g.Line(3, 5, 21, 5, 2.2f), INK);
      canvas.Fill(g.Rect(9, 2, 15, 5, 1), INK);
      for (float u : {9.0f, 12.0f, 15.0f}) canvas.Fill(g.Line(u, 10, u, 19, 1.3f), WHITE);
      break;
    case Icon::Palette:
      // Opacities below 1 let the earlier circles show through where the discs overlap.
      canvas.Fill(g.Circle(9, 9, 6), Rgb{226, 96, 86}, 0.9f);
      canvas.Fill(g.Circle(15, 9, 6), Rgb{92, 170, 110}, 0.85f);
      canvas.Fill(g.Circle(12, 15, 6), Rgb{80, 130, 210}, 0.8f);
      break;
    case Icon::Stop:
      canvas.Fill(g.Rect(5, 5, 19, 19, 2), INK);
      break;
    case Icon::Play:
      canvas.Fill(g.Triangle(6, 3.5f, 6, 20.5f, 20.5f, 12), INK);
      break;
  }
}
