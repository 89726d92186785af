// Captions: a font known by name only, an edit text holding the caption, and its placement.

#include <cmath>

#include "common/ByteWriter.h"
#include "frameweaver/swf/SwfBuilder.h"
#include "frameweaver/swf/SwfMessages.h"
#include "frameweaver/swf/SwfRecords.h"
#include "frameweaver/swf/SwfTags.h"

namespace {

constexpr const char* FONT_NAME = "ＭＳ Ｐゴシック";  // code page 932, 15 bytes
constexpr uint8_t FONT_FLAGS_HAS_LAYOUT = 0x80;
constexpr uint8_t FONT_FLAGS_SHIFT_JIS = 0x40;
constexpr uint8_t FONT_FLAGS_ANSI = 0x10;
constexpr uint8_t FONT_FLAGS_WIDE_OFFSETS = 0x08;
constexpr uint8_t FONT_FLAGS_WIDE_CODES = 0x04;

constexpr int32_t FONT_HEIGHT = 680;        // twips: 34 pixels
constexpr int32_t TEXT_WIDTH_PER_BYTE = 600;

}  // namespace

void CSwfBuilder::DefineFont2(int32_t fontId, uint8_t flags) {
  // Glyph tables are never written: the player draws with the named device font.
  if (flags & (FONT_FLAGS_HAS_LAYOUT | FONT_FLAGS_WIDE_OFFSETS | FONT_FLAGS_WIDE_CODES)) ShowNotImplemented();
  std::string name = FONT_NAME;
  ByteWriter body;
  body.LE16(static_cast<uint16_t>(fontId));  // FontID
  body.U8(flags & ~(FONT_FLAGS_HAS_LAYOUT | FONT_FLAGS_WIDE_OFFSETS | FONT_FLAGS_WIDE_CODES));  // font flags
  body.U8(0);                                             // LanguageCode
  body.U8(static_cast<uint8_t>(name.size() + 1));         // FontNameLen
  body.Text(name);                                        // FontName
  body.U8(0);                                             //   and its terminating 0
  body.LE16(0);                                           // NumGlyphs
  body.LE16(2);                                           // CodeTableOffset
  PutTag(SWF_TAG_DEFINE_FONT2, body.Data(), true);
}

void CSwfBuilder::PutText(int32_t& counter, const std::string& text, int32_t x, int32_t y, int32_t depth,
                          int32_t align, uint32_t colorref, double scale) {
  int32_t fontId = counter++;
  DefineFont2(fontId, FONT_FLAGS_SHIFT_JIS | FONT_FLAGS_ANSI);

  int32_t textId = counter++;
  ByteWriter body;
  body.LE16(static_cast<uint16_t>(textId));  // CharacterID
  body.Bytes(SwfRect(0, static_cast<int32_t>(text.size()) * TEXT_WIDTH_PER_BYTE, 0, FONT_HEIGHT));  // Bounds
  body.U8(0xAD);  // HasText, Multiline, ReadOnly, HasTextColor, HasFont
  body.U8(0x30);  // HasLayout, NoSelect
  body.LE16(static_cast<uint16_t>(fontId));       // FontID
  body.LE16(FONT_HEIGHT);                         // FontHeight
  body.U8(static_cast<uint8_t>(colorref));        // TextColor: red
  body.U8(static_cast<uint8_t>(colorref >> 8));   //   green
  body.U8(static_cast<uint8_t>(colorref >> 16));  //   blue
  body.U8(0xFF);                                  //   alpha
  body.U8(static_cast<uint8_t>(align));           // Align
  body.LE16(0);                                   // LeftMargin
  body.LE16(0);                                   // RightMargin
  body.LE16(0);                                   // Indent
  body.LE16(0);                                   // Leading
  body.U8(0);                                     // VariableName: empty
  body.Text(text);                                // InitialText
  body.U8(0);
  PutTag(SWF_TAG_DEFINE_EDIT_TEXT, body.Data(), true);

  bool scaled = scale != 1.0;
  int32_t fixed = static_cast<int32_t>(std::trunc(scale * 65536));
  PlaceObject(textId, x * TWIPS_PER_PIXEL, y * TWIPS_PER_PIXEL, true, false, depth, scaled, fixed, fixed, 255);
}
