#include "frameweaver/swfplayer/SwfShapeDrawer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "frameweaver/swfplayer/SwfCanvas.h"

namespace {

struct PixelEdge {
  double x0, y0, x1, y1;
};

// Where the bitmap's pixels come from along one span: (u, v) at the first pixel centre and
// the step per pixel to the right, in bitmap pixels.
struct BitmapWalk {
  const SwfBitmap* bitmap = nullptr;
  SwfAffine fromPixels;  // stage pixel -> bitmap pixel
  bool clipped = false;
};

int32_t Wrap(int64_t value, int32_t size) {
  if (value >= 0 && value < size) return static_cast<int32_t>(value);  // the usual case needs no division
  int64_t r = value % size;
  return static_cast<int32_t>(r < 0 ? r + size : r);
}

// floor() without a call into the maths library, for values well inside the 64-bit range.
int64_t FloorInRange(double value) {
  const auto truncated = static_cast<int64_t>(value);
  return truncated - (value < static_cast<double>(truncated) ? 1 : 0);
}

// Whether count steps from start stay well inside the 64-bit range (false for NaN).
bool WalkInRange(double start, double step, int32_t count) {
  return std::abs(start) + std::abs(step) * (count + 1.0) < 0x1p62;
}

// The bitmap's pixels along one span, stepping (u, v) by one pixel to the right each time.
// The walk starts at x0 whatever part of the span is drawn, so that every pixel is the one
// the whole span gives; pixels before from are stepped over.
template <typename Floor>
void FillBitmapSpan(uint32_t* row, int32_t x0, int32_t from, int32_t x1, double u, double v, const BitmapWalk& walk,
                    const SwfColorTransform& transform, bool identity, Floor floorOf) {
  const SwfBitmap& bitmap = *walk.bitmap;
  const double du = walk.fromPixels.a, dv = walk.fromPixels.b;
  const auto width = static_cast<size_t>(bitmap.width);
  for (int32_t x = x0; x < from; ++x) u += du, v += dv;
  for (int32_t x = from; x < x1; ++x, u += du, v += dv) {
    int64_t bu = floorOf(u), bv = floorOf(v);
    int32_t px, py;
    if (walk.clipped) {
      px = static_cast<int32_t>(std::clamp<int64_t>(bu, 0, bitmap.width - 1));
      py = static_cast<int32_t>(std::clamp<int64_t>(bv, 0, bitmap.height - 1));
    } else {
      px = Wrap(bu, bitmap.width);
      py = Wrap(bv, bitmap.height);
    }
    uint32_t pixel = bitmap.pixels[static_cast<size_t>(py) * width + static_cast<size_t>(px)];
    if (!identity) pixel = TransformPixel(pixel, transform);
    BlendPixel(row[x], pixel);
  }
}

// Blends count pixels from source, stepping through it by stride (1, or 0 to repeat one).
void BlendRun(uint32_t* target, const uint32_t* source, size_t stride, int64_t count,
              const SwfColorTransform& transform, bool identity) {
  for (int64_t i = 0; i < count; ++i, source += stride) {
    uint32_t pixel = *source;
    if (!identity) pixel = TransformPixel(pixel, transform);
    BlendPixel(target[i], pixel);
  }
}

// A span of a bitmap drawn unscaled and unturned: u steps by exactly 1 and v stands, so the
// pixels come from one bitmap row in order, edges run on or tiled. Taken only when every
// step of u is exact (u on a 2^-20 grid, well inside 2^31), so the pixels are the very ones
// the step-by-step walk picks; false otherwise.
bool FillStraightSpan(uint32_t* row, int32_t x0, int32_t from, int32_t x1, double u, double v,
                      const BitmapWalk& walk, const SwfColorTransform& transform, bool identity) {
  if (walk.fromPixels.a != 1.0 || walk.fromPixels.b != 0.0) return false;
  if (!(std::abs(u) + static_cast<double>(x1 - x0) < 0x1p31) || !(std::abs(v) < 0x1p31)) return false;
  const double onGrid = u * 0x1p20;
  if (onGrid != static_cast<double>(static_cast<int64_t>(onGrid))) return false;
  // Exact steps: the walk may start where the drawing does.
  u += from - x0;
  x0 = from;
  const int64_t n = x1 - x0;

  const SwfBitmap& bitmap = *walk.bitmap;
  const int64_t width = bitmap.width, first = FloorInRange(u), bv = FloorInRange(v);
  const int64_t py = walk.clipped ? std::clamp<int64_t>(bv, 0, bitmap.height - 1) : Wrap(bv, bitmap.height);
  const uint32_t* source = bitmap.pixels.data() + static_cast<size_t>(py) * static_cast<size_t>(width);
  uint32_t* target = row + x0;
  if (walk.clipped) {
    // Left of the bitmap its first pixel runs on, right of it its last.
    const int64_t before = std::clamp<int64_t>(-first, 0, n);
    const int64_t start = first + before;
    const int64_t inside = std::clamp<int64_t>(width - start, 0, n - before);
    BlendRun(target, source, 0, before, transform, identity);
    if (inside > 0) BlendRun(target + before, source + start, 1, inside, transform, identity);
    BlendRun(target + before + inside, source + width - 1, 0, n - before - inside, transform, identity);
  } else {
    for (int64_t done = 0, px = Wrap(first, bitmap.width); done < n; px = 0) {
      const int64_t count = std::min(n - done, width - px);
      BlendRun(target + done, source + px, 1, count, transform, identity);
      done += count;
    }
  }
  return true;
}

// One span [x0, x1) of row y, drawn from x = from on.
void FillSpan(uint32_t* row, int32_t x0, int32_t from, int32_t x1, int32_t y, uint32_t solid, const BitmapWalk& walk,
              const SwfColorTransform& transform, bool identity) {
  if (walk.bitmap == nullptr) {
    for (int32_t x = from; x < x1; ++x) BlendPixel(row[x], solid);
    return;
  }
  const double u = walk.fromPixels.X(x0 + 0.5, y + 0.5), v = walk.fromPixels.Y(x0 + 0.5, y + 0.5);
  if (FillStraightSpan(row, x0, from, x1, u, v, walk, transform, identity)) return;
  if (WalkInRange(u, walk.fromPixels.a, x1 - x0) && WalkInRange(v, walk.fromPixels.b, x1 - x0)) {
    FillBitmapSpan(row, x0, from, x1, u, v, walk, transform, identity, FloorInRange);
  } else {
    FillBitmapSpan(row, x0, from, x1, u, v, walk, transform, identity,
                   [](double value) { return static_cast<int64_t>(std::floor(value)); });
  }
}

}  // namespace

void DrawShape(const SwfShape& shape, const SwfAffine& toPixels, const SwfColorTransform& colorTransform,
               const SwfBitmapLookup& bitmaps, const SwfPixelBox& clip, platform::PixelImage& picture) {
  const bool identity = colorTransform.IsIdentity();
  std::vector<PixelEdge> edges;
  std::vector<double> crossings;
  for (size_t fill = 0; fill < shape.fills.size(); ++fill) {
    const SwfFillStyle& style = shape.fills[fill];
    edges.clear();
    double top = INFINITY, bottom = -INFINITY;
    for (const SwfEdge& edge : shape.edges) {
      if (edge.fill0 != static_cast<int32_t>(fill) && edge.fill1 != static_cast<int32_t>(fill)) continue;
      PixelEdge e{toPixels.X(edge.x0, edge.y0), toPixels.Y(edge.x0, edge.y0), toPixels.X(edge.x1, edge.y1),
                  toPixels.Y(edge.x1, edge.y1)};
      if (e.y0 == e.y1) continue;
      top = std::min({top, e.y0, e.y1});
      bottom = std::max({bottom, e.y0, e.y1});
      edges.push_back(e);
    }
    if (edges.empty() || !std::isfinite(top) || !std::isfinite(bottom)) continue;

    uint32_t solid = 0;
    BitmapWalk walk;
    std::shared_ptr<const SwfBitmap> bitmap;
    if (style.kind == SwfFillKind::Bitmap) {
      bitmap = bitmaps(style.bitmapId);
      SwfAffine toBitmap;
      if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0 || !style.matrix.Then(toPixels).Invert(toBitmap)) {
        continue;  // a fill whose bitmap is missing or broken is not drawn
      }
      walk = {bitmap.get(), toBitmap, style.clipped};
    } else {
      solid = uint32_t{style.color.a} << 24 | style.color.ColorRef();
      if (!identity) solid = TransformPixel(solid, colorTransform);
    }

    int32_t firstRow = std::max({0, clip.top, static_cast<int32_t>(std::ceil(top - 0.5))});
    int32_t lastRow = std::min({picture.height, clip.bottom, static_cast<int32_t>(std::ceil(bottom - 0.5))});
    for (int32_t y = firstRow; y < lastRow; ++y) {
      double centre = y + 0.5;
      crossings.clear();
      for (const PixelEdge& e : edges) {
        if ((e.y0 <= centre && centre < e.y1) || (e.y1 <= centre && centre < e.y0)) {
          crossings.push_back(e.x0 + (centre - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0));
        }
      }
      std::sort(crossings.begin(), crossings.end());
      uint32_t* row = picture.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(picture.width);
      for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
        double from = std::clamp(std::ceil(crossings[i] - 0.5), 0.0, static_cast<double>(picture.width));
        double to = std::clamp(std::ceil(crossings[i + 1] - 0.5), 0.0, static_cast<double>(picture.width));
        const auto x0 = static_cast<int32_t>(from), x1 = std::min(static_cast<int32_t>(to), clip.right);
        const int32_t drawnFrom = std::max(x0, clip.left);
        if (drawnFrom < x1) FillSpan(row, x0, drawnFrom, x1, y, solid, walk, colorTransform, identity);
      }
    }
  }
}
