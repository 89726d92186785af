/*
 * Rasterises shapes and text into a grid of float colours with a separate opacity per pixel. Fill
 * turns signed distances into edge coverage, Text takes coverage from FreeType bitmaps, and both
 * pass it to Blend, which clips to the canvas and mixes the colour in, so later calls paint over
 * earlier ones. Colours stay floats on a 0 to 255 scale until ToRgba rounds them; ToRaster builds
 * on that result.
 */
#include "resources/skin/SkinCanvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "frameweaver/output/CaptionDrawing.h"
#include "platform/text/Cp932.h"

namespace {

// The face is opened at the first text call, so a canvas with shapes alone needs no font. The
// pixel size is state of this one shared face, so it has to be set through Face before glyphs are
// loaded.
class LabelFont {
 public:
  static LabelFont& Instance() {
    static LabelFont font;
    return font;
  }
  FT_Face Face(int32_t pixelSize) {
    FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixelSize));
    return face_;
  }

 private:
  LabelFont() {
    std::string path = CaptionFontPath();
    if (path.empty() || FT_Init_FreeType(&library_) != 0 || FT_New_Face(library_, path.c_str(), 0, &face_) != 0) {
      std::fprintf(stderr, "fw-make-skin: the font IPAPGothic (fonts-ipafont-gothic) is missing\n");
      std::exit(1);
    }
  }
  ~LabelFont() {
    // FT_Done_FreeType also releases the faces of its library, so the face goes first.
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

std::u16string Utf16Of(const std::string& cp932) {
  auto text = platform::Cp932ToUtf16(cp932);
  return text ? *text : std::u16string();
}

// Walks the glyphs of the text, handing each rendered glyph and its pen position on.
template <typename Visit>
float ForEachGlyph(const std::string& cp932, int32_t pixelSize, Visit visit) {
  FT_Face face = LabelFont::Instance().Face(pixelSize);
  float pen = 0;
  for (char16_t character : Utf16Of(cp932)) {
    // Each load overwrites the face's single glyph slot, so visit must use the glyph before it
    // returns. A character that fails to load is skipped and takes no width.
    if (FT_Load_Char(face, character, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) continue;
    visit(face->glyph, pen);
    // Advances are in 64ths of a pixel: 704 moves the pen by 11.
    pen += static_cast<float>(face->glyph->advance.x) / 64.0f;
  }
  return pen;
}

}  // namespace

Rgb Mix(Rgb from, Rgb to, float t) {
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t};
}

// Measures to the box shrunk by the radius, then subtracts the radius. In a 20 x 10 box with
// radius 2 the centre gives qx = -8 and qy = -3, hence -3 - 2 = -5.
float RoundRectDistance(float x, float y, float left, float top, float right, float bottom, float radius) {
  float cx = (left + right) / 2, cy = (top + bottom) / 2;
  float hx = (right - left) / 2 - radius, hy = (bottom - top) / 2 - radius;
  float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
  float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float CircleDistance(float x, float y, float cx, float cy, float radius) {
  return std::hypot(x - cx, y - cy) - radius;
}

float SegmentDistance(float x, float y, float x0, float y0, float x1, float y1, float width) {
  float dx = x1 - x0, dy = y1 - y0;
  float length2 = dx * dx + dy * dy;
  // Clamping t makes the ends round; if both ends coincide, t is 0 and the stroke is a dot.
  float t = length2 > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / length2, 0.0f, 1.0f) : 0.0f;
  return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) - width / 2;
}

float ConvexDistance(float x, float y, std::span<const float> p) {
  size_t n = p.size() / 2;
  // The sign of the winding decides which side of each edge is inside.
  float area = 0;
  for (size_t i = 0; i < n; ++i) {
    size_t j = (i + 1) % n;
    area += p[2 * i] * p[2 * j + 1] - p[2 * j] * p[2 * i + 1];
  }
  float side = area > 0 ? 1.0f : -1.0f;
  float distance = -1e9f;
  for (size_t i = 0; i < n; ++i) {
    size_t j = (i + 1) % n;
    float ex = p[2 * j] - p[2 * i], ey = p[2 * j + 1] - p[2 * i + 1];
    float length = std::hypot(ex, ey);
    if (length == 0) continue;
    // For the square (0,0) (10,0) (10,10) (0,10) area is 200 and side 1, so (5,-2) lies 2 outside
    // the first edge. The largest value over the edges is the result.
    float outward = side * ((x - p[2 * i]) * ey - (y - p[2 * i + 1]) * ex) / length;
    distance = std::max(distance, outward);
  }
  return distance;
}

SkinCanvas::SkinCanvas(int32_t width, int32_t height, Rgb fill)
    : width_(width),
      height_(height),
      pixels_(static_cast<size_t>(width) * static_cast<size_t>(height), fill),
      opacity_(pixels_.size(), 1.0f) {}

SkinCanvas SkinCanvas::Transparent(int32_t width, int32_t height) {
  SkinCanvas canvas(width, height, Rgb{});
  std::fill(canvas.opacity_.begin(), canvas.opacity_.end(), 0.0f);
  return canvas;
}

void SkinCanvas::Blend(int32_t x, int32_t y, Rgb colour, float alpha) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || alpha <= 0) return;
  size_t index = static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
  alpha = std::min(alpha, 1.0f);
  if (opacity_[index] >= 1) {
    pixels_[index] = Mix(pixels_[index], colour, alpha);
    return;
  }
  // Over a pixel that shows what lies behind it, the colour keeps its own weight.
  float opacity = alpha + opacity_[index] * (1 - alpha);
  // Alpha 0.5 over opacity 0.5 gives 0.75, and the new colour weighs 0.5 / 0.75 = 2/3. Over an
  // empty pixel the weight is 1, so its stored black does not show. The early return for alpha <=
  // 0 keeps the divisor above zero.
  pixels_[index] = Mix(pixels_[index], colour, alpha / opacity);
  opacity_[index] = opacity;
}

void SkinCanvas::Fill(const Distance& shape, const Paint& paint, float opacity) {
  for (int32_t y = 0; y < height_; ++y) {
    for (int32_t x = 0; x < width_; ++x) {
      float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
      // Spreads the edge over one pixel: distance 0 covers half of it, 0.25 a quarter, and -0.5 or
      // less the whole.
      float coverage = std::clamp(0.5f - shape(cx, cy), 0.0f, 1.0f);
      if (coverage > 0) Blend(x, y, paint(cx, cy), coverage * opacity);
    }
  }
}

float SkinCanvas::Text(const std::string& cp932, float x, float baseline, int32_t pixelSize, Rgb colour) {
  int32_t left = static_cast<int32_t>(std::lround(x)), base = static_cast<int32_t>(std::lround(baseline));
  return ForEachGlyph(cp932, pixelSize, [&](FT_GlyphSlot glyph, float pen) {
    const FT_Bitmap& bitmap = glyph->bitmap;
    int32_t originX = left + static_cast<int32_t>(std::lround(pen)) + glyph->bitmap_left;
    int32_t originY = base - glyph->bitmap_top;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      // The pitch is the byte step between rows and can differ from the width.
      const unsigned char* line = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
      for (unsigned column = 0; column < bitmap.width; ++column) {
        Blend(originX + static_cast<int32_t>(column), originY + static_cast<int32_t>(row), colour,
              static_cast<float>(line[column]) / 255.0f);
      }
    }
  });
}

float SkinCanvas::TextWidth(const std::string& cp932, int32_t pixelSize) {
  return ForEachGlyph(cp932, pixelSize, [](FT_GlyphSlot, float) {});
}

// At 9 the search stops even if the text is still too wide; a starting size of 9 or less comes
// back unchanged.
int32_t SkinCanvas::FittingSize(const std::string& cp932, int32_t pixelSize, float width) {
  while (pixelSize > 9 && TextWidth(cp932, pixelSize) > width) --pixelSize;
  return pixelSize;
}

RasterImage SkinCanvas::ToRaster() const {
  RasterImage image;
  image.Create(width_, height_, 0);
  std::vector<uint32_t> rgba = ToRgba();
  for (size_t i = 0; i < rgba.size(); ++i) image.pixels[i] = rgba[i] & 0xFFFFFF;
  return image;
}

std::vector<uint32_t> SkinCanvas::ToRgba() const {
  auto channel = [](float v) { return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L)); };
  std::vector<uint32_t> rgba(pixels_.size());
  for (size_t i = 0; i < pixels_.size(); ++i) {
    const Rgb& p = pixels_[i];
    // Opaque (255, 128, 0) becomes 0xFF0080FF. The colour is not multiplied by the opacity.
    rgba[i] = channel(p.r) | (channel(p.g) << 8) | (channel(p.b) << 16) | (channel(opacity_[i] * 255) << 24);
  }
  return rgba;
}
