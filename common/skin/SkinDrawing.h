#pragma once
// What the skin widgets share when they draw: colours given as COLORREF and the font of
// the captions.

#include <QColor>
#include <QFont>

#include <cstdint>

// COLORREF 0x00BBGGRR as a Qt colour.
QColor ColorOf(uint32_t colorref);

// The font a control draws its caption in when it has chosen none.
QFont SkinCaptionFont();
