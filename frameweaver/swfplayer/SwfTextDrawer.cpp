/*
 * Turns the stored bytes of an edit text into code points and paints them into a pixel image with
 * FreeType. SwfTextCodePoints picks the decoder; Draw then goes over the code points twice. The
 * first pass breaks them into lines and sums the advances, because right and centre alignment need
 * a line's width before its first glyph is placed. The second pass renders the glyphs and blends
 * their coverage inside the clipped bounds. Both passes use the one face, whose pixel size is set
 * at the start of each drawing.
 */
#include "frameweaver/swfplayer/SwfTextDrawer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <string_view>
#include <vector>

#include "frameweaver/swfplayer/SwfCanvas.h"
#include "platform/fonts/FontFiles.h"
#include "platform/text/Cp932.h"

namespace {

constexpr double GUTTER_TWIPS = 40;  // the 2-pixel gutter inside an edit text's bounds
constexpr double MAX_EM_PIXELS = 2048;

std::u32string Utf8CodePoints(const std::string& bytes) {
  std::u32string out;
  for (size_t i = 0; i < bytes.size();) {
    unsigned char lead = static_cast<unsigned char>(bytes[i]);
    // The high bits give the sequence length: 0xE3 >> 4 is 14, so three bytes. Zero marks a byte
    // that cannot start a character, such as a continuation byte.
    int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + static_cast<size_t>(length) > bytes.size()) {
      ++i;
      continue;
    }
    // Keeps the payload bits of the lead byte: for three bytes the mask is 0x7F >> 3 = 0x0F.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    bool ok = true;
    for (int k = 1; k < length; ++k) {
      unsigned char next = static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]);
      ok = ok && (next >> 6) == 2;
      code = code << 6 | (next & 0x3F);
    }
    if (ok) out.push_back(code);
    // A broken sequence is left by one byte only, so a good character that starts inside it is
    // still found.
    i += ok ? static_cast<size_t>(length) : 1;
  }
  return out;
}

std::u32string Cp932CodePoints(const std::string& bytes) {
  std::u32string out;
  for (size_t i = 0; i < bytes.size();) {
    // A lead byte at the very end of the text has no partner and is tried as a single byte.
    size_t length = platform::IsCp932LeadByte(static_cast<unsigned char>(bytes[i])) && i + 1 < bytes.size() ? 2 : 1;
    auto utf16 = platform::Cp932ToUtf16(std::string_view(bytes).substr(i, length));
    if (utf16 && utf16->size() == 1) out.push_back((*utf16)[0]);
    i += length;
  }
  return out;
}

struct Line {
  std::u32string text;
  double width = 0;  // pixels
};

}  // namespace

std::u32string SwfTextCodePoints(const std::string& bytes, int version, bool shiftJis) {
  if (version >= 6) return Utf8CodePoints(bytes);
  if (shiftJis) return Cp932CodePoints(bytes);
  std::u32string out;
  // Without the cast, a signed char such as 0xE9 would be sign-extended into a huge code point.
  for (char c : bytes) out.push_back(static_cast<unsigned char>(c));
  return out;
}

SwfTextDrawer::SwfTextDrawer() {
  std::string path = platform::ProportionalGothicFontPath();
  if (path.empty() || FT_Init_FreeType(&library_) != 0) return;
  // A null face_ is the one sign of failure that Ready and Draw test.
  if (FT_New_Face(library_, path.c_str(), 0, &face_) != 0) face_ = nullptr;
}

SwfTextDrawer::~SwfTextDrawer() {
  // The face goes first: FT_Done_FreeType also destroys the faces the library still has, which
  // would leave face_ dangling.
  if (face_ != nullptr) FT_Done_Face(face_);
  if (library_ != nullptr) FT_Done_FreeType(library_);
}

void SwfTextDrawer::Draw(const SwfEditText& text, const std::u32string& codePoints, const SwfAffine& toPixels,
                         const SwfColorTransform& colorTransform, platform::PixelImage& picture) {
  if (face_ == nullptr || codePoints.empty()) return;
  double scale = std::hypot(toPixels.c, toPixels.d);  // pixels per twip down the text
  double em = text.height * scale;
  // Written as a negation so that a NaN size is refused too.
  if (!(em >= 1 && em <= MAX_EM_PIXELS)) return;
  if (FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(std::lround(em))) != 0) return;
  // FreeType's size metrics are in 1/64 pixel, so 832 means 13 pixels. The descender is negative
  // below the baseline, which is why it is subtracted for the line height.
  double ascent = face_->size->metrics.ascender / 64.0;
  double lineHeight = (face_->size->metrics.ascender - face_->size->metrics.descender) / 64.0 + text.leading * scale;

  // The bounds on the stage (placements are not rotated by any writer the player serves).
  const SwfTwipsRect& b = text.bounds;
  // Takes the first pixel whose centre is not left of the edge: 10.3 gives 10 and 10.6 gives 11.
  // Right and bottom follow the same rule but are exclusive, so bounds that touch share no pixel.
  int32_t clipLeft = std::max(0, static_cast<int32_t>(std::ceil(toPixels.X(b.xMin, b.yMin) - 0.5)));
  int32_t clipTop = std::max(0, static_cast<int32_t>(std::ceil(toPixels.Y(b.xMin, b.yMin) - 0.5)));
  int32_t clipRight = std::min(picture.width, static_cast<int32_t>(std::ceil(toPixels.X(b.xMax, b.yMax) - 0.5)));
  int32_t clipBottom = std::min(picture.height, static_cast<int32_t>(std::ceil(toPixels.Y(b.xMax, b.yMax) - 0.5)));
  if (clipLeft >= clipRight || clipTop >= clipBottom) return;

  std::vector<Line> lines(1);
  for (char32_t code : codePoints) {
    if (code == U'\r' || code == U'\n') {
      if (text.multiline) lines.emplace_back();
      continue;
    }
    if (FT_Load_Char(face_, code, FT_LOAD_DEFAULT) != 0) continue;
    lines.back().text.push_back(code);
    lines.back().width += face_->glyph->advance.x / 64.0;
  }

  SwfColor colour = text.color;
  uint32_t base = TransformPixel(uint32_t{colour.a} << 24 | colour.ColorRef(), colorTransform);
  double boxLeft = toPixels.X(b.xMin + text.leftMargin + GUTTER_TWIPS, b.yMin);
  double boxRight = toPixels.X(b.xMax - text.rightMargin - GUTTER_TWIPS, b.yMin);
  double baseline = toPixels.Y(b.xMin, b.yMin + GUTTER_TWIPS) + ascent;
  for (size_t n = 0; n < lines.size(); ++n, baseline += lineHeight) {
    const Line& line = lines[n];
    // The indent counts for the first line only, and only when neither alignment below replaces
    // the pen position.
    double pen = boxLeft + (n == 0 ? text.indent * scale : 0);
    if (text.align == 1) pen = boxRight - line.width;
    if (text.align == 2) pen = (boxLeft + boxRight - line.width) / 2;
    for (char32_t code : line.text) {
      // The glyph slot holds one glyph at a time, so each is loaded again here. The pen keeps its
      // fraction and is rounded per glyph, so rounding errors do not add up along the line.
      if (FT_Load_Char(face_, code, FT_LOAD_RENDER) != 0) continue;
      const FT_GlyphSlot glyph = face_->glyph;
      const FT_Bitmap& bitmap = glyph->bitmap;
      int32_t left = static_cast<int32_t>(std::lround(pen)) + glyph->bitmap_left;
      int32_t top = static_cast<int32_t>(std::lround(baseline)) - glyph->bitmap_top;
      for (unsigned row = 0; row < bitmap.rows; ++row) {
        int32_t y = top + static_cast<int32_t>(row);
        if (y < clipTop || y >= clipBottom) continue;
        // The pitch is the signed byte step from row to row and may differ from the bitmap's
        // width.
        const unsigned char* coverage = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
        for (unsigned column = 0; column < bitmap.width; ++column) {
          int32_t x = left + static_cast<int32_t>(column);
          if (x < clipLeft || x >= clipRight || coverage[column] == 0) continue;
          // Coverage scales the colour's alpha: alpha 200 with coverage 128 gives 200 * 128 / 255
          // = 100.
          uint32_t alpha = (base >> 24) * coverage[column] / 255;
          BlendPixel(picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) + static_cast<size_t>(x)],
                     alpha << 24 | (base & 0xFFFFFF));
        }
      }
      pen += glyph->advance.x / 64.0;
    }
  }
}
