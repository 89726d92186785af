#pragma once
// Captions drawn into a stage layer the way the show's frames carry them: the proportional
// Japanese Gothic at 10 points on a 96-dpi screen (13 pixels), each glyph reduced to five
// grey levels, and every pixel above level 1 set to the caption colour with no blending.

#include <cstdint>
#include <optional>
#include <string>

#include "frameweaver/picture/RasterImage.h"

// The font file of the proportional IPA Gothic; empty when it is not installed.
std::string CaptionFontPath();

// Makes the layer a transparent stage image and draws the code page 932 text with the top of
// its line at y and its pen starting at x: every glyph stands on one baseline (the font's
// ascent below y) at its own bearing, the pen advances by each glyph's advance, and nothing
// is drawn outside the stage. False (after one message) when the font cannot be had; the
// layer then stays transparent.
bool DrawCaption(RasterImage& layer, int32_t stageWidth, int32_t stageHeight, const std::string& text,
                 int32_t x, int32_t y, uint32_t colour);

// The pixels a caption drawn at (0, 0) sets: [left, right) x [top, bottom). Nothing when the
// font cannot be had or the text sets no pixel.
struct CaptionInk {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};
std::optional<CaptionInk> MeasureCaption(const std::string& text);
