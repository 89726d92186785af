/*
 * Builds each icon as a list of shapes in ICON_UNITS coordinates. Both start from the list Tile
 * returns and append their own shapes, and the order matters: later shapes are painted over
 * earlier ones.
 */
#include "resources/icons/IconArt.h"

#include <iterator>

namespace {

constexpr Rgb WHITE{255, 255, 255};
constexpr Rgb FILM{246, 249, 245};
constexpr Rgb SPROCKET{48, 92, 74};

// The square's shadow and its light upper edge, the same on both icons.
std::vector<IconShape> Tile(Rgb top, Rgb bottom) {
  // The shadow is the square moved 2 units right and 6 down, so it must come first to show only at
  // the edges.
  return {
      {IconShapeKind::RoundRect, {18, 22, 242, 246, 44}, Rgb{0, 0, 0}, Rgb{0, 0, 0}, 0.25f},
      {IconShapeKind::RoundRect, {16, 16, 240, 240, 44}, top, bottom},
      {IconShapeKind::Line, {60, 26, 196, 26, 6}, WHITE, WHITE, 0.35f},
  };
}

}  // namespace

std::vector<IconShape> FrameweaverIcon() {
  std::vector<IconShape> icon = Tile(Rgb{92, 170, 140}, Rgb{38, 98, 78});
  icon.push_back({IconShapeKind::RoundRect, {36, 62, 220, 194, 14}, FILM, Rgb{222, 232, 226}});
  for (int hole = 0; hole < 6; ++hole) {
    // The holes start at 50, 78 and so on to 190; the last ends at 206, the picture's right edge.
    float left = 50 + static_cast<float>(hole) * 28;
    icon.push_back({IconShapeKind::RoundRect, {left, 70, left + 16, 82, 3}, SPROCKET, SPROCKET});
    icon.push_back({IconShapeKind::RoundRect, {left, 174, left + 16, 186, 3}, SPROCKET, SPROCKET});
  }
  // The picture: sky, sun and two hills.
  icon.push_back({IconShapeKind::RoundRect, {50, 92, 206, 164, 4}, Rgb{120, 178, 222}, Rgb{214, 234, 246}});
  icon.push_back({IconShapeKind::Circle, {172, 114, 12}, Rgb{255, 206, 84}, Rgb{246, 168, 60}});
  icon.push_back({IconShapeKind::Polygon, {50, 164, 104, 112, 158, 164}, Rgb{96, 160, 104}, Rgb{60, 118, 72}});
  // The extra corner at (206, 160) cuts the slope off at the picture's right edge.
  icon.push_back({IconShapeKind::Polygon, {118, 164, 164, 126, 206, 160, 206, 164}, Rgb{70, 136, 88}, Rgb{44, 100, 62}});
  return icon;
}

std::vector<IconShape> TonesmithIcon() {
  std::vector<IconShape> icon = Tile(Rgb{150, 198, 150}, Rgb{62, 116, 72});
  // A tone that swells and fades, as the result view draws it.
  const float heights[] = {14, 30, 52, 76, 94, 100, 88, 66, 44, 26, 12};
  for (size_t bar = 0; bar < std::size(heights); ++bar) {
    float x = 48 + static_cast<float>(bar) * 16;
    // The tallest bar, 100, gives 58 and runs from 70 to 186; its round ends add 5 more each way.
    float half = heights[bar] / 2 + 8;
    icon.push_back({IconShapeKind::Line, {x, 128 - half, x, 128 + half, 10}, WHITE, WHITE, 0.95f});
  }
  icon.push_back({IconShapeKind::Line, {36, 128, 220, 128, 3}, Rgb{232, 244, 232}, Rgb{232, 244, 232}, 0.7f});
  return icon;
}
