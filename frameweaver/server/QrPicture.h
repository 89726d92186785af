#pragma once
// An off-screen picture of plain pixels: what the QR view draws into and the dialog later
// copies onto its control. Pixels are COLORREF values (0x00BBGGRR), row by row from the top.

#include <cstdint>
#include <optional>
#include <vector>

constexpr uint32_t QR_WHITE = 0xFFFFFF;
constexpr uint32_t QR_BLACK = 0x000000;

struct QrPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  QrPicture() = default;
  QrPicture(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h)) {}

  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
  void Set(int x, int y, uint32_t colour) {
    pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = colour;
  }
  void Fill(uint32_t colour) { std::fill(pixels.begin(), pixels.end(), colour); }
};

// An 8-bit RGB PNG file image of the picture; nothing when libpng refuses.
std::optional<std::vector<uint8_t>> EncodePicturePng(const QrPicture& picture);
