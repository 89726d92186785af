#pragma once
// Tonesmith's look over the shared skin: every skin button wears the plain 103 x 30 faces,
// the play buttons switch between two captions, and the setting dialogs close by
// "     更  新".

#include <cstdint>

#include "common/skin/SkinDialog.h"

constexpr int32_t BUTTON_UP_BITMAP = 129;
constexpr int32_t BUTTON_DOWN_BITMAP = 130;

constexpr const char* UPDATE_CAPTION = "     更  新";
constexpr const char* PLAY_CAPTION = "     再  生";
constexpr const char* STOP_CAPTION = "     停  止";

// A dialog button with Tonesmith's faces.
constexpr SkinDialogButton TonesmithButton(int32_t index, SkinRect rect, const char* caption) {
  return {index, BUTTON_UP_BITMAP, BUTTON_DOWN_BITMAP, rect, caption};
}
