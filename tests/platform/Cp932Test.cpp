#include "platform/text/Cp932.h"

#include <gtest/gtest.h>

namespace {

using platform::Cp932ToUtf16;
using platform::Cp932ToUtf8;
using platform::Utf16ToCp932;
using platform::Utf8ToCp932;

// u8 literals stay UTF-8 whatever the narrow literals are.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

TEST(Cp932, RoundTripsThroughUtf8AndUtf16IncludingNecAndIbmRows) {
  struct Case {
    std::string cp932;
    std::string utf8;
  };
  const Case cases[] = {
      {"\x95\x5C", Utf8(u8"表")},                // trail byte 0x5C
      {"\xD0\xD8", Utf8(u8"ﾐﾘ")},                // half-width katakana
      {"\x87\x40", Utf8(u8"①")},                 // NEC special row
      {"\xFA\x40", Utf8(u8"ⅰ")},                 // IBM extension
      {"\x81\x60", Utf8(u8"～")},                // the wave dash of code page 932
      {"C:\\a/b.txt", "C:\\a/b.txt"},           // ASCII untouched, 0x5C stays a backslash
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8);
    EXPECT_EQ(Utf8ToCp932(c.utf8), c.cp932);
    auto utf16 = Cp932ToUtf16(c.cp932);
    ASSERT_TRUE(utf16.has_value());
    EXPECT_EQ(Utf16ToCp932(*utf16), c.cp932);
  }
}

TEST(Cp932, NarrowLiteralsAreCodePage932) {
  EXPECT_EQ(std::string("表"), "\x95\x5C");
  // A hex digit right after a character, literals joined, one in a macro's arguments.
  EXPECT_EQ(std::string("表A" "ﾐ①" "\x41"), "\x95\x5C" "A\xD0\x87\x40" "A");
  EXPECT_EQ(sizeof "ⅰ～", 5u);
}

TEST(Cp932, TextsThatCannotBeConvertedAreReportedNotMangled) {
  EXPECT_FALSE(Cp932ToUtf8("abc\x81").has_value());      // lead byte without its trail
  EXPECT_FALSE(Cp932ToUtf8("\x81\x20").has_value());     // invalid trail byte
  EXPECT_FALSE(Utf8ToCp932(Utf8(u8"\u20AC")).has_value());  // no euro sign in code page 932
  EXPECT_FALSE(Utf8ToCp932("\xC3").has_value());          // broken UTF-8
  EXPECT_FALSE(Utf16ToCp932(u"\U0001F600").has_value());  // outside the table
  EXPECT_EQ(platform::Cp932ForDisplay("ab\x81"), "ab\\x81");
}

TEST(Cp932, LeadByteRanges) {
  for (int b = 0; b < 256; ++b) {
    bool expected = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    EXPECT_EQ(platform::IsCp932LeadByte(static_cast<unsigned char>(b)), expected) << b;
  }
}

}  // namespace
