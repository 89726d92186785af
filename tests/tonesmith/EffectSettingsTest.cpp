/*
 * Pins the 64-byte file image of the effect settings: the exact bytes written for the defaults, a
 * round trip with changed values, and the refusal of an image that is too short.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tonesmith/EffectSettings.h"

namespace {

TEST(EffectSettingsTest, DefaultsAreTheFirstRowsOfTheTablesInTheFileLayout) {
  const EffectSettings defaults = DefaultEffectSettings();
  ByteWriter out;
  WriteEffectSettings(out, defaults);
  // Eight 32-bit integers, two doubles and four more integers make 32 + 16 + 16 = 64 bytes, low
  // byte first.
  const std::vector<uint8_t> expected = {
      1, 0, 0, 0,  2, 0, 0, 0,  0, 0, 0, 0,  100, 0, 0, 0,  // count, pattern, pitch, length
      0, 0, 0, 0,  0, 0, 0, 0,  3, 0, 0, 0,  0, 0, 0, 0,    // first, second, kind, reserved
      0, 0, 0, 0, 0, 0, 0, 0,                               // reverb delay 0.0
      0, 0, 0, 0, 0, 0, 0xF0, 0x3F,                         // reverb gain 1.0
      0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0};   // taps, reverse, range
  EXPECT_EQ(out.Data(), expected);
}

TEST(EffectSettingsTest, TheFileImageReadsBackAndAShortImageIsRefused) {
  EffectSettings settings = DefaultEffectSettings();
  settings.repeat_count = 6;
  settings.repeat_pattern = REPEAT_FALLING;
  settings.pitch = -1200;
  settings.length = 200;
  ApplyEqualiserPreset(settings, EQUALISER_PRESETS[2]);
  ApplyReverbPreset(settings, REVERB_PRESETS[2]);
  settings.reverse = 1;
  settings.range_start = 12345;
  settings.range_end = 67890;
  ByteWriter out;
  WriteEffectSettings(out, settings);
  ASSERT_EQ(out.Size(), 64u);
  EXPECT_EQ(out.Data()[32 + 7], 0x3F);  // 0.2 as a little-endian double at byte 32

  EffectSettings read = DefaultEffectSettings();
  ByteReader in(out.Data());
  ASSERT_TRUE(ReadEffectSettings(in, read));
  // Comparing raw bytes also covers fields that are not named here, such as the reserved one.
  EXPECT_EQ(std::memcmp(&read, &settings, sizeof read), 0);

  EffectSettings untouched = DefaultEffectSettings();
  ByteReader shortImage(std::span(out.Data()).first(63));
  EXPECT_FALSE(ReadEffectSettings(shortImage, untouched));
  // The count is the first field and its bytes, holding 6, are present in the short image, so
  // filling the settings while reading would leave 6 here instead of 1.
  EXPECT_EQ(untouched.repeat_count, 1);
}

}  // namespace
