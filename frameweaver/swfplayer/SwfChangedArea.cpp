/*
 * Finds the pixel box that has to be drawn again between two display lists. ChangedArea walks both
 * depth-ordered maps in step, gets a box from CharacterBox for each drawn object that differs, and
 * joins these boxes into one. CharacterBox feeds a character's points to a BoxBuilder, which keeps
 * their extremes. A changed object adds its old and its new box, so the place it left is redrawn
 * as well.
 */
#include "frameweaver/swfplayer/SwfChangedArea.h"

#include <algorithm>
#include <cmath>
#include <variant>

namespace {

bool SameMatrix(const SwfAffine& x, const SwfAffine& y) {
  return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.tx == y.tx && x.ty == y.ty;
}

bool SameColours(const SwfColorTransform& x, const SwfColorTransform& y) {
  return std::equal(x.mult, x.mult + 4, y.mult) && std::equal(x.add, x.add + 4, y.add);
}

// Doubles are compared exactly: the smallest difference counts as a change, which at worst costs
// some extra drawing.
bool SameObject(const SwfDisplayObject& x, const SwfDisplayObject& y) {
  return x.characterId == y.characterId && x.isClip == y.isClip && SameMatrix(x.matrix, y.matrix) &&
         SameColours(x.colorTransform, y.colorTransform);
}

// The pixel box around points given in twips, a pixel wider on every side than the pixel
// centres they can reach.
class BoxBuilder {
 public:
  // Only a reference is kept, so the matrix must outlive the builder.
  explicit BoxBuilder(const SwfAffine& toPixels) : toPixels_(toPixels) {}
  void Add(double x, double y) {
    const double px = toPixels_.X(x, y), py = toPixels_.Y(x, y);
    // One point that is not finite spoils the whole box, because casting NaN to int32_t in Box
    // would be undefined.
    if (!std::isfinite(px) || !std::isfinite(py)) {
      broken_ = true;
    } else if (points_ == 0) {
      left_ = right_ = px, top_ = bottom_ = py;
    } else {
      left_ = std::min(left_, px), right_ = std::max(right_, px);
      top_ = std::min(top_, py), bottom_ = std::max(bottom_, py);
    }
    ++points_;
  }
  SwfPixelBox Box(int32_t width, int32_t height) const {
    // A corner out of all range (a broken matrix) takes the whole picture.
    if (broken_) return {0, 0, width, height};
    if (points_ == 0) return {};
    auto cut = [](double value, int32_t limit) {
      return static_cast<int32_t>(std::clamp(value, 0.0, static_cast<double>(limit)));
    };
    // Extremes of 10.3 and 20.6 give 10 - 1 = 9 and 21 + 2 = 23, and as right is exclusive the
    // last pixel is 22. The cut is made while the values are still doubles, so that huge ones
    // cannot overflow the cast. A box well outside the picture collapses onto its border and is
    // empty.
    return {cut(std::floor(left_) - 1, width), cut(std::floor(top_) - 1, height), cut(std::ceil(right_) + 2, width),
            cut(std::ceil(bottom_) + 2, height)};
  }

 private:
  const SwfAffine& toPixels_;
  double left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;
  size_t points_ = 0;
  bool broken_ = false;
};

}  // namespace

SwfPixelBox CharacterBox(const SwfCharacter& character, const SwfAffine& toPixels, int32_t width, int32_t height) {
  BoxBuilder builder(toPixels);
  if (const auto* shape = std::get_if<SwfShape>(&character)) {
    // Curves were flattened on reading, so the end points alone bound the outline.
    for (const SwfEdge& edge : shape->edges) {
      builder.Add(edge.x0, edge.y0);
      builder.Add(edge.x1, edge.y1);
    }
  } else if (const auto* text = std::get_if<SwfEditText>(&character)) {
    const SwfTwipsRect& b = text->bounds;
    // All four corners are needed, since under a rotation any of them can become an extreme.
    builder.Add(b.xMin, b.yMin), builder.Add(b.xMax, b.yMin), builder.Add(b.xMin, b.yMax), builder.Add(b.xMax, b.yMax);
  }
  return builder.Box(width, height);
}

SwfPixelBox ChangedArea(const SwfStage& before, const SwfStage& after, const SwfTimeline& timeline,
                        int32_t afterFrame, const SwfAffine& toStage) {
  const int32_t width = timeline.StageWidth(), height = timeline.StageHeight();
  const SwfPixelBox whole{0, 0, width, height};
  SwfPixelBox area;
  auto add = [&](const SwfDisplayObject& object) {
    if (object.isClip) return;  // masks are not drawn
    auto ref = timeline.Lookup(object.characterId, afterFrame);
    if (ref) area.Join(CharacterBox(*ref->character, object.matrix.Then(toStage), width, height));
  };
  auto old = before.objects.begin();
  auto now = after.objects.begin();
  while (old != before.objects.end() || now != after.objects.end()) {
    // The lower depth goes first, and a depth found in one list only came or went. With depths 1,
    // 3 before and 1, 2 after, 1 is compared, 2 is added as new and 3 as gone.
    if (now == after.objects.end() || (old != before.objects.end() && old->first < now->first)) {
      add((old++)->second);
    } else if (old == before.objects.end() || now->first < old->first) {
      add((now++)->second);
    } else {
      if (!SameObject(old->second, now->second)) {
        add(old->second);
        add(now->second);
      }
      ++old, ++now;
    }
  }
  if (area.Empty()) return area;
  // Unchanged texts count too if the area touches them. The old list needs no search: a text that
  // is gone is not drawn again.
  for (const auto& [depth, object] : after.objects) {
    auto ref = timeline.Lookup(object.characterId, afterFrame);
    if (object.isClip || !ref || !std::holds_alternative<SwfEditText>(*ref->character)) continue;
    if (area.Overlaps(CharacterBox(*ref->character, object.matrix.Then(toStage), width, height))) return whole;
  }
  return area;
}
