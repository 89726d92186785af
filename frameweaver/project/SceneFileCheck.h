#pragma once

#include "frameweaver/project/ProjectData.h"

constexpr const char* MISSING_FILES_MESSAGE_TAIL =
    "がありませんでした。これらのファイルの指定をリセットしました。";

// Drops every picture and sound that no longer exists from its scene, with one message
// naming them. True when nothing was missing.
bool CheckSceneFiles(ProjectData& project);
