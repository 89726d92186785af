#include "frameweaver/output/CaptionDrawing.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <optional>
#include <string_view>
#include <mutex>

#include "platform/fonts/FontFiles.h"
#include "platform/text/Cp932.h"
#include "platform/ui/Ui.h"

namespace {

constexpr int CAPTION_PIXELS = 13;  // 10 points at 96 dots per inch

// One face for the process; glyphs are rendered under the lock since FreeType faces are not
// shared between threads.
class CaptionFace {
 public:
  static CaptionFace& Instance() {
    static CaptionFace face;
    return face;
  }
  bool Ready() const { return face_ != nullptr; }
  std::mutex& Lock() { return lock_; }
  FT_Face Face() const { return face_; }

 private:
  CaptionFace() {
    std::string path = CaptionFontPath();
    if (path.empty() || FT_Init_FreeType(&library_) != 0) return;
    if (FT_New_Face(library_, path.c_str(), 0, &face_) != 0 ||
        FT_Set_Pixel_Sizes(face_, 0, CAPTION_PIXELS) != 0) {
      face_ = nullptr;
    }
  }
  ~CaptionFace() {
    if (face_ != nullptr) FT_Done_Face(face_);
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }

  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  std::mutex lock_;
};

// The code point of one code page 932 character, or nothing for a broken one.
std::optional<char32_t> CodePointOf(std::string_view character) {
  auto utf16 = platform::Cp932ToUtf16(character);
  if (!utf16 || utf16->size() != 1) return std::nullopt;
  return static_cast<char32_t>((*utf16)[0]);
}

}  // namespace

std::string CaptionFontPath() { return platform::ProportionalGothicFontPath(); }

namespace {

// Calls pixel(column, row) for every pixel the caption sets, relative to the top-left corner
// of its line. False when the font cannot be had.
template <typename PixelFn>
bool ForEachCaptionPixel(const std::string& text, PixelFn pixel) {
  CaptionFace& font = CaptionFace::Instance();
  if (!font.Ready()) return false;
  std::lock_guard lock(font.Lock());
  FT_Face face = font.Face();
  // Whole pixels, as a screen font's cell has them: the line's top lies the ascent above the
  // baseline.
  const int32_t baseline = static_cast<int32_t>((face->size->metrics.ascender + 63) >> 6);
  int32_t pen = 0;
  for (size_t i = 0; i < text.size();) {
    size_t length = platform::IsCp932LeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    auto codePoint = CodePointOf(std::string_view(text).substr(i, length));
    i += length;
    if (!codePoint || FT_Load_Char(face, *codePoint, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) continue;
    const FT_GlyphSlot glyph = face->glyph;
    const FT_Bitmap& bitmap = glyph->bitmap;
    const int32_t left = pen + glyph->bitmap_left;
    const int32_t top = baseline - glyph->bitmap_top;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      const unsigned char* line = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
      for (unsigned column = 0; column < bitmap.width; ++column) {
        int level = (line[column] * 4 + 127) / 255;  // the five grey levels 0..4
        if (level > 1) pixel(left + static_cast<int32_t>(column), top + static_cast<int32_t>(row));
      }
    }
    pen += static_cast<int32_t>((glyph->advance.x + 32) >> 6);
  }
  return true;
}

}  // namespace

bool DrawCaption(RasterImage& layer, int32_t stageWidth, int32_t stageHeight, const std::string& text,
                 int32_t x, int32_t y, uint32_t colour) {
  layer.Create(stageWidth, stageHeight, TRANSPARENT_PIXEL);
  bool drawn = ForEachCaptionPixel(text, [&](int32_t column, int32_t row) {
    int32_t px = x + column;
    int32_t py = y + row;
    if (px >= 0 && py >= 0 && px < stageWidth && py < stageHeight) layer.SetPixel(px, py, colour);
  });
  if (!drawn) {
    static std::once_flag told;
    std::call_once(told, [] {
      platform::CurrentUi().ShowMessage("字幕のフォント(IPAPGothic)が見つかりません。", platform::MessageStyle::Ok);
    });
  }
  return drawn;
}

std::optional<CaptionInk> MeasureCaption(const std::string& text) {
  std::optional<CaptionInk> ink;
  bool measured = ForEachCaptionPixel(text, [&](int32_t column, int32_t row) {
    if (!ink) ink = CaptionInk{column, row, column + 1, row + 1};
    ink->left = std::min(ink->left, column);
    ink->top = std::min(ink->top, row);
    ink->right = std::max(ink->right, column + 1);
    ink->bottom = std::max(ink->bottom, row + 1);
  });
  return measured ? ink : std::nullopt;
}
