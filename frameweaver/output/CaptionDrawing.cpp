#include "frameweaver/output/CaptionDrawing.h"

#include <ft2build.h>
#include FT_FREETYPE_H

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

bool DrawCaption(RasterImage& layer, int32_t stageWidth, int32_t stageHeight, const std::string& text,
                 int32_t x, int32_t y, uint32_t colour) {
  layer.Create(stageWidth, stageHeight, TRANSPARENT_PIXEL);
  CaptionFace& font = CaptionFace::Instance();
  if (!font.Ready()) {
    static std::once_flag told;
    std::call_once(told, [] {
      platform::CurrentUi().ShowMessage("字幕のフォント(IPAPGothic)が見つかりません。", platform::MessageStyle::Ok);
    });
    return false;
  }
  std::lock_guard lock(font.Lock());
  FT_Face face = font.Face();
  int32_t penX = x;
  for (size_t i = 0; i < text.size();) {
    size_t length = platform::IsCp932LeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    auto codePoint = CodePointOf(std::string_view(text).substr(i, length));
    i += length;
    if (!codePoint || FT_Load_Char(face, *codePoint, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) continue;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      const unsigned char* line = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
      for (unsigned column = 0; column < bitmap.width; ++column) {
        int level = (line[column] * 4 + 127) / 255;  // the five grey levels 0..4
        int32_t px = penX + static_cast<int32_t>(column);
        int32_t py = y + static_cast<int32_t>(row);
        if (level > 1 && px >= 0 && py >= 0 && px < stageWidth && py < stageHeight) layer.SetPixel(px, py, colour);
      }
    }
    penX += static_cast<int32_t>((face->glyph->advance.x + 32) >> 6);
  }
  return true;
}
