#pragma once
// Captions drawn into a stage layer the way the show's frames carry them: the proportional
// Japanese Gothic at 10 points on a 96-dpi screen (13 pixels), each glyph reduced to five
// grey levels, and every pixel above level 1 set to the caption colour with no blending.

#include <cstdint>
#include <string>

#include "frameweaver/swf/RasterImage.h"

// The font file of the proportional IPA Gothic; empty when it is not installed.
std::string CaptionFontPath();

// Makes the layer a transparent stage image and draws the code page 932 text from (x, y):
// glyph bitmaps hang from y without their origin offsets, the pen advances by each glyph's
// advance, and nothing is drawn outside the stage. False (after one message) when the font
// cannot be had; the layer then stays transparent.
bool DrawCaption(RasterImage& layer, int32_t stageWidth, int32_t stageHeight, const std::string& text,
                 int32_t x, int32_t y, uint32_t colour);
