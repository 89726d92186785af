#pragma once
// Edit texts drawn as device text: IPAPGothic through FreeType, at the text's height in the
// placement's scale, in its colour, from the top-left of its bounds inside the 2-pixel
// gutter, one line per line break, cut at the bounds.

#include <cstdint>
#include <string>

#include "frameweaver/swfplayer/SwfCharacters.h"
#include "platform/image/ImageCodec.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

// The code points of the text as the movie stores it: UTF-8 from version 6 on, code page 932
// for a font with the Shift-JIS flag, otherwise one byte per character (Latin-1). Broken
// characters are left out.
std::u32string SwfTextCodePoints(const std::string& bytes, int version, bool shiftJis);

class SwfTextDrawer {
 public:
  SwfTextDrawer();
  ~SwfTextDrawer();
  SwfTextDrawer(const SwfTextDrawer&) = delete;
  SwfTextDrawer& operator=(const SwfTextDrawer&) = delete;

  // False when the font cannot be had (nothing is drawn then).
  bool Ready() const { return face_ != nullptr; }

  // toPixels maps the text's twips to stage pixels (the placement and the stage scale).
  void Draw(const SwfEditText& text, const std::u32string& codePoints, const SwfAffine& toPixels,
            const SwfColorTransform& colorTransform, platform::PixelImage& picture);

 private:
  FT_LibraryRec_* library_ = nullptr;
  FT_FaceRec_* face_ = nullptr;
};
