/*
 * Numeric codes that tell a player which kind of tag follows in a SWF file. The format fixes the
 * values, so changing one makes the tag read as another kind or as unknown.
 */
#pragma once
// Codes of the SWF tags the builder writes.

#include <cstdint>

constexpr uint16_t SWF_TAG_END = 0;
constexpr uint16_t SWF_TAG_SHOW_FRAME = 1;
constexpr uint16_t SWF_TAG_DEFINE_SHAPE = 2;
constexpr uint16_t SWF_TAG_SET_BACKGROUND_COLOR = 9;
constexpr uint16_t SWF_TAG_DEFINE_SOUND = 14;
constexpr uint16_t SWF_TAG_START_SOUND = 15;
constexpr uint16_t SWF_TAG_DEFINE_BITS_JPEG2 = 21;
constexpr uint16_t SWF_TAG_DEFINE_SHAPE2 = 22;
constexpr uint16_t SWF_TAG_PLACE_OBJECT2 = 26;
constexpr uint16_t SWF_TAG_REMOVE_OBJECT2 = 28;
constexpr uint16_t SWF_TAG_DEFINE_EDIT_TEXT = 37;
constexpr uint16_t SWF_TAG_SOUND_STREAM_HEAD2 = 45;
constexpr uint16_t SWF_TAG_DEFINE_FONT2 = 48;
