#pragma once
// An icon drawn as a picture of size x size pixels on a transparent ground.

#include <cstdint>
#include <vector>

#include "resources/icons/IconArt.h"

SkinCanvas IconPicture(const std::vector<IconShape>& icon, int32_t size);
