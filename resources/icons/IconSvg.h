#pragma once
// An icon written as an SVG document of ICON_UNITS x ICON_UNITS user units.

#include <string>
#include <vector>

#include "resources/icons/IconArt.h"

std::string IconSvg(const std::vector<IconShape>& icon);
