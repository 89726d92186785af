#pragma once
// The text of one scene in the scene list: duration, name, picture, effect and sound in
// padded columns, as code page 932 bytes.

#include <string>
#include <string_view>

#include "frameweaver/project/SceneData.h"

constexpr const char* END_MARKER_LINE = "--末尾--";

// Copies whole characters while fewer than width bytes are taken (so a double-byte character
// starting at byte width-1 makes the column one byte longer), then pads with blanks.
std::string PadColumn(std::string_view text, size_t width);

std::string SceneListLine(const SceneData& scene);
