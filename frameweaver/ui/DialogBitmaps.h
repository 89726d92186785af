#pragma once
// Skin bitmaps that more than one of Frameweaver's dialogs draws on a button of its own.

#include <cstdint>

// The OK button's face, up and pressed.
constexpr int32_t OK_UP_BITMAP = 192, OK_DOWN_BITMAP = 191;
