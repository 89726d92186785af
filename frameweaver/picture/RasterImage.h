#pragma once
// The in-memory picture both movie makers work on: 32-bit COLORREF pixels (0x00BBGGRR), row
// by row from the top row, with one value that means "transparent". Its own files are 24-bit
// BMP.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// Drawing skips source pixels of this value; a transparent destination counts as black when
// blended.
constexpr uint32_t TRANSPARENT_PIXEL = 0xFFFFFFFF;

struct PixelRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// The part of rectangle a that lies in b moved by (dx, dy); of zero size, at its top-left
// corner, when they do not meet.
inline PixelRect OverlapOf(const PixelRect& a, const PixelRect& b, int32_t dx = 0, int32_t dy = 0) {
  PixelRect part{std::max(a.left, b.left + dx), std::max(a.top, b.top + dy), std::min(a.right, b.right + dx),
                 std::min(a.bottom, b.bottom + dy)};
  part.right = std::max(part.left, part.right);
  part.bottom = std::max(part.top, part.bottom);
  return part;
}

class RasterImage {
 public:
  RasterImage() = default;

  // width x height (each >= 0) pixels of one value.
  void Create(int32_t newWidth, int32_t newHeight, uint32_t fill);
  // The whole source, or the part [left, right) x [top, bottom) of it (clipped to the source;
  // what lies outside comes out transparent).
  static RasterImage CopyOf(const RasterImage& source);
  static RasterImage CopyOf(const RasterImage& source, const PixelRect& part);

  void Fill(uint32_t value);
  // Pixels outside [left, right) x [top, bottom) become transparent.
  void ClearOutside(const PixelRect& keep);
  // Each opaque source pixel lands at (x + sx, y + sy); nothing beyond this image's edges.
  void DrawOver(const RasterImage& source, int32_t x, int32_t y);
  void DrawPart(const RasterImage& source, int32_t x, int32_t y, const PixelRect& part);
  // alpha 0..255: each of blue, green, red goes g + trunc(alpha / 255 * (f - g)).
  void BlendOver(const RasterImage& source, int32_t x, int32_t y, int32_t alpha);
  // A quarter turn counter-clockwise (common/QuarterTurn.h): width and height swap, the new
  // (x, y) is the old (width - 1 - y, x).
  void TurnCounterClockwise();
  // Nearest neighbour: size trunc(size * factor), new (x, y) = old (trunc(x / f), trunc(y / f)).
  void Scale(double factor);
  // Centred crop or pad to the new size; new pixels take the fill value.
  void FitCanvas(int32_t newWidth, int32_t newHeight, uint32_t fill);
  // Scale(factor) then FitCanvas(canvas size, fill) in one pass, without the scaled image in
  // between (a long thin picture scaled to cover a stage would otherwise need gigabytes).
  void ScaleIntoCanvas(double factor, int32_t canvasWidth, int32_t canvasHeight, uint32_t fill);

  // Reads a 24-bit BMP file. Any other bit depth, a compressed or short file leaves the image
  // empty (0 x 0) without a message; an unreadable file shows the file messages. True when
  // pixels were read.
  bool LoadBmp(const std::string& path);
  // Writes a 24-bit BMP file (only when bits is 24), replacing any file of that name.
  bool SaveBmp(const std::string& path) const;
  // The same file image in memory.
  std::vector<uint8_t> BmpFileImage() const;
  // The same into a buffer that is resized to fit, so that its memory can serve again.
  void WriteBmpFileImage(std::vector<uint8_t>& file) const;

  // No bounds check: the caller keeps 0 <= x < width, 0 <= y < height.
  uint32_t GetPixel(int32_t x, int32_t y) const { return pixels[Index(x, y)]; }
  void SetPixel(int32_t x, int32_t y, uint32_t value) { pixels[Index(x, y)] = value; }

  bool IsEmpty() const { return pixels.empty(); }

  std::vector<uint32_t> pixels;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bits = 24;       // bits per pixel in files
  int32_t resolution = 0;  // dots per inch written into BMP files

 private:
  size_t Index(int32_t x, int32_t y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
  }
};
